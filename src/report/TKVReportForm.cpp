#include "report/TKVReportForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TKVReportForm* KVReportForm = nullptr;

TKVReportForm::TKVReportForm(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("KVReportForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout();
  UploadResultBtn = new QPushButton(QStringLiteral("Upload"), this);
  UploadResultBtn->setObjectName(QStringLiteral("UploadResultBtn"));
  UploadResultBtn->hide();
  buttons->addWidget(UploadResultBtn);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  ResultGrid = new QTableWidget(this);
  ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
  layout->addWidget(ResultGrid, 1);
}

TKVReportForm::~TKVReportForm() {
  if (KVReportForm == this) KVReportForm = nullptr;
}
