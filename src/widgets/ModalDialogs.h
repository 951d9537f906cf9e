#pragma once
// Modal runs of the program's own dialogs.  Every dialog that a command of
// the main window shows modally runs through ShowModal, so that a test can
// answer it without a real modal loop.
#include <QDialog>
#include <functional>

// Runs `dialog` modally and returns its result (QDialog::Accepted or
// QDialog::Rejected).
int ShowModal(QDialog& dialog);

// Replaces the modal run (tests): the runner gets the dialog and returns
// its result.  An empty function restores QDialog::exec.
void SetModalRunner(std::function<int(QDialog&)> runner);
