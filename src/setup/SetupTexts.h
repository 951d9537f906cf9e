#pragma once
// Resource texts of the setup page and its tabs that are shown as plain
// texts (not through the numbered message table).
inline constexpr char _SelectSameColStr[] = "Please select the same column!";
inline constexpr char _ResetCupStr[] =
    "Vials setting anomaly, exceeds the maximum vial number, please reset!";
inline constexpr char _ResetCupExcptionStr[] =
    "Vials setting anomaly, total exceeds the maximum vial number, please reset!";
// Number 300 lies outside the message table: a plain text shown with ShowInfo.
inline constexpr char _error300[] =
    "Cannot replace sample tray, this area is occupied by the other sample tray.";
// The sipper pump's speed was not taken (a bad entry on Apply, or the
// instrument refused it).
inline constexpr char _SipperSpeedErrorStr[] = "Set sipper pum speed error";
