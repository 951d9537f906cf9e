#pragma once
// QELTO_QUIT_AFTER_MS=<ms> (test hook, never set in normal use): once the
// main window is shown, appends "state\tuser=<name>\trights=<hex>\tdebug=<0|1>
// \tlauncher=<path>" to the presenter log and closes the main window after
// <ms> milliseconds.
class Session;
class TMainForm;
class TestHookPresenter;

// Runs the hook for the shown main window (nothing when unset).
void ApplyQuitAfterHook(Session& session, TMainForm& window, TestHookPresenter* log);
