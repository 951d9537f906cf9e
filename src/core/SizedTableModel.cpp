/*
 * Keeps a row and a column count and changes them only at the table's end, between Qt's begin and
 * end notifications. Views then read the new size through rowCount and columnCount.
 */
#include "core/SizedTableModel.h"

SizedTableModel::SizedTableModel(int rows, int columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(columns) {}

// A valid parent is a cell, and table cells have no children.
int SizedTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int SizedTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

bool SizedTableModel::ResizeRows(int wanted) {
  if (wanted < 0 || wanted == rows_) return false;
  if (wanted > rows_) {
    // Both bounds are inclusive: growing from 3 to 5 announces rows 3 to 4.
    beginInsertRows(QModelIndex(), rows_, wanted - 1);
    rows_ = wanted;
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), wanted, rows_ - 1);
    rows_ = wanted;
    endRemoveRows();
  }
  return true;
}

bool SizedTableModel::ResizeColumns(int wanted) {
  if (wanted < 0 || wanted == columns_) return false;
  if (wanted > columns_) {
    beginInsertColumns(QModelIndex(), columns_, wanted - 1);
    columns_ = wanted;
    endInsertColumns();
  } else {
    beginRemoveColumns(QModelIndex(), wanted, columns_ - 1);
    columns_ = wanted;
    endRemoveColumns();
  }
  return true;
}
