#pragma once
// The analyst's method of the end-to-end runs: the auto sampler, channels
// A, B and C with the simulator's lamps (60/30 mA, 280 V), a 15 s reading
// after a 4 s delay, one reading a row. Tests change what they need and
// write it as a method file.
#include <QString>

#include "core/ByteStream.h"
#include "core/FileFrame.h"
#include "core/MethodBodyCodec.h"

inline MethodBody AnalystMethod() {
  MethodBody m;
  for (int c = 0; c < 3; ++c) {
    m.LampParams.MainCurrent[c] = 60;
    m.LampParams.AuxCurrent[c] = 30;
  }
  m.LampParams.HV = 280;
  m.ChannelParams.ChannelConfig = 6;
  m.ChannelParams.Element[0] = 2;
  m.ChannelParams.Element[1] = 8;
  m.ChannelParams.Element[2] = 6;
  m.SamplingParams.HClFirsAmt = 1.0;
  m.SamplingParams.HClSecondAmt = 1.6;
  m.SamplingParams.SampleAmt = 1.0;
  m.SamplingParams.HClCleanAmt = 1.0;
  m.SamplingParams.GasAmt = 300;
  m.SamplingParams.PBGasAmt = 600;
  m.SamplingParams.Temperature = 200;
  MEASURE_PARAMS& p = m.MeasureParams;
  p.IsASC = 1;
  p.StdZeroRepeat = p.StdRepeat = p.UnkRepeat = p.StdBlankRepeat = p.UnkBlankRepeat = 1;
  p.RealTimeMin = 30;
  p.ManualDelayTime = 6;
  p.PushTime = 20;
  p.ReadTime = 15;
  p.DelayTime = 4;
  p.ReadType = 0;
  p.AutoSave = 5;
  p.BlankLimit = 4.0;
  p.SampleNum = 10;
  m.AscParams = ASC_PARAMS{1, 2, 1, 7, 7, 10};
  SYSTEM_PARAMS& s = m.SystemParams;
  s.IntTime = 1.0;
  s.Color[0] = 255;
  s.Color[1] = 16711680;
  s.Color[2] = 32768;
  s.AutoDraw = 1;
  for (int c = 0; c < 3; ++c) {
    s.Low[c] = -1;
    s.High[c] = 1;
    s.PlotBackColor[c] = 15780518;
  }
  s.ShowHorzGrid = s.ShowVertGrid = 1;
  s.Port = QStringLiteral("COM1");
  s.LastUser = QStringLiteral("analyst");
  return m;
}

inline bool WriteMethodFile(const QString& path, const MethodBody& m) {
  ByteWriter body;
  MethodBodyCodec::Write(body, m);
  FILE_HEAD head;
  head.SetFileName(path);
  return FileFrame::WriteFile(MethodFileMagic, head, body.Data(), FileFrame::ProgramVersion());
}
