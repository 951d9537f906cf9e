#pragma once
// A list of numbers written in place: Ints({1, 2, 3}).
#include <QList>
#include <initializer_list>

inline QList<int> Ints(std::initializer_list<int> v) { return QList<int>(v); }
