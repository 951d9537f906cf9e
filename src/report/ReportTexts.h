/*
 * Holds the fixed wording of the result table, the upload messages and the printed report as
 * constants, with no logic of its own. The report blocks decode the texts as UTF-8 through RpText
 * and fill each "%s" by plain text replacement, not printf, so a marker such as "%d" would be
 * printed as it stands. The upload messages use numbered "%1" and "%2" markers instead, and the
 * two styles are not interchangeable. Column widths and centring are measured from the texts at
 * run time, so rewording one can move the layout.
 */
#pragma once
// Fixed texts of the result table and its commands (English, as shipped).

// Column titles of the result table.
inline constexpr char _UnkNo[] = "No.";
// ResultColumnsFor starts the widest-name search from this title's width, so a longer title can
// widen the column even when the sample names are short.
inline constexpr char _SampleName[] = "Name";
inline constexpr char _FluorStr[] = "IF";
inline constexpr char _ConcStr[] = "Conc.";
inline constexpr char _UnitStr[] = "Unit";

// Page, tab and buttons.
inline constexpr char _ConcNoteStr[] =
    "Conc.: the sample's concentration, with its dilution, amount and volume applied, in its own unit";
inline constexpr char _ResultTableStr[] = "Result Table";
inline constexpr char _PrintStr[] = "Print";
inline constexpr char _ExportResultStr[] = "ExportResult";
inline constexpr char _UploadResultStr[] = "UploadResult";

// Upload to the laboratory database.
inline constexpr char _FaileConnectDBStr[] = "Database connection fail";
// "%1": the number of results of the press, "%2": why (naming the file).
inline constexpr char _UploadNoneStr[] =
    "None of the %1 result(s) was uploaded to the laboratory database; press UploadResult to send them again.\n%2";
// Busy text while the results go up.
inline constexpr char _UploadBusyStr[] = "Uploading results to the laboratory database (Esc stops)...";
// Status after a press: "%1" the number of results, "%2" the database; then
// what was left out, by reason.
inline constexpr char _UploadDoneStr[] = "%1 result(s) uploaded to %2";
// The leading space lets this follow the uploaded count on the same status line.
inline constexpr char _UploadNegativeStr[] = " (%1 negative, sent as 0.0000)";
inline constexpr char _UploadNotSentStr[] = "; not sent: ";
inline constexpr char _UploadNoneSentStr[] = "No result uploaded: ";
inline constexpr char _UploadNotMeasuredStr[] = "%1 not measured";
inline constexpr char _UploadNoItemsStr[] = "%1 without analysis items";
inline constexpr char _UploadNotInMethodStr[] = "%1 item(s) not in the method";
inline constexpr char _UploadNoConcStr[] = "%1 with amount or volume 0";
inline constexpr char _UploadNoCurveConcStr[] = "%1 without a curve value";
inline constexpr char _UploadNothingStr[] = "No result uploaded: no sample is named with a 10-character barcode";

// The printed measurement report.
inline constexpr char _PrintReportTitle[] = "Corvane measurement result";      // print job
inline constexpr char _PrintReportTitle_KV6[] = "Corvane measurement report";  // page title
// Upper-case MM is the month in Qt date patterns; lower-case mm would give minutes.
inline constexpr char _DateTimeFormat[] = "yyyy.MM.dd";
inline constexpr char _PageStr[] = "Page %s";
inline constexpr char _rpOperator[] = "Operator";
inline constexpr char _rpAssessor[] = "Auditor";
inline constexpr char _MeasureInfo[] = "Measure Info.";
inline constexpr char _rpWorkingParam[] = "Working parameters";
// Used twice: as the heading of the curve block and as the value beside _rpMeasureMode, so a
// rewording changes both places.
inline constexpr char _rpCurve[] = "Calibration curve";
inline constexpr char _rpMeasureResult[] = "Measure result";
// Measurement information.
inline constexpr char _rpReportNum[] = "Report No.";
inline constexpr char _rpInstNum[] = "Instrument SN.";
inline constexpr char _rpTemperature[] = "Temperature";
inline constexpr char _HJTemp[] = "%s \u00B0C";
inline constexpr char _rpHumidity[] = "Humidity";
inline constexpr char _rpSampleType[] = "Sample category";
inline constexpr char _rpSampleSource[] = "Sample sources";
inline constexpr char _rpSamplePretreatment[] = "Pretreatment";
inline constexpr char _rpConsignorSection[] = "Company";
inline constexpr char _rpMeasureSection[] = "Measure units";
// Working parameters.
inline constexpr char _rpAtomTemp[] = "Atomizer Temp. (\u00B0C)";
inline constexpr char _rpNegVoltage[] = "Neg. Voltage(V)";
inline constexpr char _rpElement[] = "Element";
inline constexpr char _rpLampCurrent[] = "Lamp current(mA)";
inline constexpr char _rpGas[] = "Carrier gas(ml/min)";
inline constexpr char _rpPBGas[] = "Aux gas(ml/min)";
inline constexpr char _rpFirstHCl[] = "1st carrier liq. Vol.(ml)";
inline constexpr char _rpSecondHCl[] = "2nd carrier liq. Vol.(ml)";
inline constexpr char _rpSampling[] = "Samples(ml)";
inline constexpr char _rpSamplingMethod[] = "Sampling mode";
inline constexpr char _rpAutoSampling[] = "Automatic";
inline constexpr char _rpManualSampling[] = "Manual";
inline constexpr char _rpMeasureMode[] = "Measuring mode";
inline constexpr char _rpReadMode[] = "Read mode";
// Printed for any ReadType other than 1; type 1 takes its text from SignalKindNames instead.
inline constexpr char _rpArea[] = "Area";
inline constexpr char _rpDelayTime[] = "Delay time";
inline constexpr char _rpReadTime[] = "Read time";
inline constexpr char _rpBlank[] = "Deviation of blank";
inline constexpr char _rpAutoMade[] = "Std. auto dilution or not";
inline constexpr char _rpYes[] = "Yes";
inline constexpr char _rpNo[] = "No";
inline constexpr char _Measurementmode[] = "Measurement mode ";
inline constexpr char _Autodilution[] = "Auto dilution ";
inline constexpr char _Singlepointmeasurement[] = "Single-point measurement";
inline constexpr char _OrigConc[] = "Stock Solution";
// Fills the stock solution cell when IsAutoStd is zero, where no stock concentrations are listed.
inline constexpr char _None[] = "None";
// Element, lamp-current and stock lists of the working parameters.
inline constexpr char _rpChannelA[] = "Channel A: ";
// The leading spaces set this entry apart from channel A's, because RpElementList joins the
// entries without a separator.
inline constexpr char _rpChannelB[] = "    Channel B: ";
inline constexpr char _rpChannelC[] = "    Chennel C: ";
// The main current fills the first marker and the auxiliary one the second, so their order must
// stay. Currents 60 and 30 give "A Main I: 60 Aux I: 30"; for mercury, RpLampCurrentList passes 0
// as the auxiliary current.
inline constexpr char _rpALampCaption[] = "A Main I: %s Aux I: %s";
inline constexpr char _rpBLampCaption[] = "    B Main I: %s Aux I: %s";
inline constexpr char _rpCLampCaption[] = "    C Main I: %s Aux I: %s";
inline constexpr char _rpChannelA1[] = "Channel A: ";
inline constexpr char _rpChannelB1[] = "Channel B: ";
inline constexpr char _rpChannelC1[] = "Channel C: ";
// Rows of the working parameters that differ in the single-channel layout.
inline constexpr char _rpALampCaption1[] = "A Main: %s Minor: %s";
// The single-channel layout prints both currents as stored, without the zero that the side-by-side
// list puts in for mercury.
inline constexpr char _rpBLampCaption1[] = "B Main: %s Minor: %s";
inline constexpr char _rpCLampCaption1[] = "C Main: %s Minor: %s";
inline constexpr char _rpWashHCl[] = "Washing carrier liq.(ml)";
// Takes the place of the washing volume when IsClena is zero; only the single-channel layout has
// this cell.
inline constexpr char _rpCleanProce[] = "None";
inline constexpr char _rpSamplingTime[] = "Sampling time";
// Calibration curves and results.
inline constexpr char _R2Fmt[] = "%s";
// CurveBand appends the equation directly, so the trailing space is the only gap, and centres the
// joined text under the plot.
inline constexpr char _rpEquation[] = "Equation of calibration curve: ";
// Title box text, drawn again above the rows on each page where the result table continues.
inline constexpr char _rpInstName[] =
    "Simultaneous Atomic Fluorescence Spectrometer -- Veltrane Instruments Ltd";
