#pragma once
// "Select channel": after a remeasure, the channels whose readings replace
// the row's.  The boxes of the configured channels are enabled (a single
// channel comes ticked); OK, enabled only while a box is ticked, copies the
// ticks into the replace flags; any other way of closing (Esc, the close
// box) asks first whether the new readings may be discarded, and leaves the
// flags all clear when they may.
#include <QDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QPushButton;

class Method;

class TSelectChannelForm : public QDialog {
  Q_OBJECT
 public:
  // `replace`: the three flags (A, B, C) the dialog clears and OK fills.
  TSelectChannelForm(Method& method, QWidget* owner, uint8_t (&replace)[3]);

  // Enables the boxes of channel configuration `config` (0..6).
  void EnableChannels(int config);
  void OKBtnClick();
  // OK is enabled while at least one enabled box is ticked.
  void UpdateOk();
  // Esc or the close box: the new readings replace nothing and are lost,
  // so only after the analyst confirmed it.
  void reject() override;
  // The question asked before.
  static QString DiscardQuestion();

  QCheckBox* FirstChannelCheckBox = nullptr;
  QCheckBox* SecondChannelCheckBox = nullptr;
  QCheckBox* ThirdChannelCheckBox = nullptr;
  QPushButton* OKBtn = nullptr;

 private:
  uint8_t (&replace_)[3];
  Method& method_;
};
