#pragma once
// The program-wide method values seen through a Method, for the old forms
// of the core and link functions while their callers move to their own
// Method.  The values never move, so one view serves every call.  Goes with
// the program-wide names.
class Method;

Method& OldMethod();
