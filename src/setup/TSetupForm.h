#pragma once
// The setup page: instrument settings, sampling and measurement settings,
// standard concentrations, sample settings, flow circuit and information,
// with the changed mark of each setting group.  The main window creates it
// once and docks it into its page area; it is the first page shown.
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/LampStates.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

// The channel configuration (0..6) a non-zero channel mask stands for; -1
// for mask 0 and for values above 7.
int ChannelConfigOfMask(int32_t mask);

class TSetupForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kChangedMarkCount = 20;
  static constexpr int kStandardConcentrationPage = 2;

  explicit TSetupForm(QWidget* owner);
  ~TSetupForm() override;

  // Marks every setting group as changed: the next Apply sends them all.
  void MarkAllChanged();

  // HVEdit := 280; the main or auxiliary lamp-current edits := 40.
  void SetDefaultHighVoltage();
  void SetDefaultMainCurrents();
  void SetDefaultAuxCurrents();

  // With "Auto dilute" ticked: false when the stock concentration of a
  // channel of the configuration is 0.  True otherwise.
  bool CheckStockConcentration() const;
  // 0 without "Auto dilute".  With check 2: 2 when a standard of a channel of
  // the configuration exceeds that channel's stock concentration; with check
  // 1: 1 when a standard lies below a twentieth of it; else 0.
  int CheckAutoDiluteStandards(int check) const;

  // Stores the element bars' positions into LampStates, recomputes
  // LampChannelMask and lets a non-zero mask set the channel configuration.
  void UpdateLampChannelMask();

  // Changed mark per setting group (0 gas flows, 1 lamp currents, ...).
  std::array<uint8_t, kChangedMarkCount> ChangedMarks{};

  QTabWidget* PageControl = nullptr;
  QPushButton* ScanButton = nullptr;
  QSpinBox* HeightEdit = nullptr;
  QLineEdit* BlankLimitEdit = nullptr;
  QLineEdit* HVEdit = nullptr;
  QLineEdit* BrightnessEdit = nullptr;
  QLineEdit* MainCurrentEdits[3] = {};
  QLineEdit* AuxCurrentEdits[3] = {};
  QCheckBox* AutoDiluteCheckBox = nullptr;

  QGroupBox* ChannelSettingGroupBox = nullptr;
  QGroupBox* GasTempGroupBox = nullptr;
  QGroupBox* VoltageGroupBox = nullptr;
  QGroupBox* AddStyeGroupBox = nullptr;
  QGroupBox* MeaParamGroupBox = nullptr;
  QGroupBox* RzGroupBox7 = nullptr;
  QGroupBox* RzGroupBox8 = nullptr;
  QGroupBox* RzGroupBox2 = nullptr;
  QGroupBox* RzGroupBox4 = nullptr;
  QGroupBox* KV3GroupBox = nullptr;
  QGroupBox* RzGroupBox9 = nullptr;
  QGroupBox* RzGroupBox1 = nullptr;
  // The twelve group boxes that are locked and unlocked together.
  std::array<QGroupBox*, 12> LockableGroupBoxes() const;

  QLabel* FirstColorPanel = nullptr;
  QLabel* SecondColorPanel = nullptr;
  QLabel* ThirdColorPanel = nullptr;
  QLabel* FirstElement = nullptr;
  QLabel* SecondElement = nullptr;
  QLabel* ThirdElement = nullptr;
  QSlider* FirstElementBar = nullptr;
  QSlider* SecondElementBar = nullptr;
  QSlider* ThirdElementBar = nullptr;

 private:
  void BuildInstrumentPage(QWidget* page);
  void BuildMeasurementPage(QWidget* page);
  void BuildConcentrationPage(QWidget* page);
  void BuildSamplePage(QWidget* page);
};

// The setup page, or null until the main window has created it.
extern TSetupForm* SetupForm;
