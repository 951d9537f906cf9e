#pragma once
// Start-up and shutdown of the workstation's state.
//
// StartWorkstation loads the settings into the program's Method, makes sure
// the data, text and temporary folders exist and lets the instrument link
// create its objects.  EndWorkstation saves the settings and tears
// everything down again; it stops and joins the link's threads and closes
// the port in every case, also when the settings could not be saved.  The
// lists belong to the Measurement and the Session (made before
// StartWorkstation, gone after EndWorkstation): EndWorkstation empties them.
//
// The link objects (the Instrument's link, receive thread and accessory
// link) belong to the link library, which core does not know: the program
// hands StartWorkstation and EndWorkstation what to do at each step.
// Without hooks those steps do nothing.
#include <QStringList>

#include <functional>

class Measurement;
class Method;
class Session;

struct WorkstationLinkHooks {
  // Start-up, in this order, after the folders were made.
  std::function<void()> CreateLink;           // the link's line settings (port not opened)
  std::function<void()> StartReceiveThread;   // the receive thread, running
  std::function<void()> CreateAccessoryLink;  // the accessory link over the link
  // Shutdown, in this order.
  std::function<void()> StopThreads;          // stop and join the receive thread and the link's other threads
  std::function<void()> FreeAccessoryLink;    // give the accessory link up
  std::function<void()> CloseAndFreeLink;     // close the port
};

// Returns true.  An exception of a hook passes to the caller.
// The session's debug mode decides whether "IntTime" is read.  The run-log
// lines of the settings' values that took their defaults go to
// `settingsNotes` (when given).
bool StartWorkstation(Method& method, Measurement& measurement, const Session& session,
                      const WorkstationLinkHooks& link = {}, QStringList* settingsNotes = nullptr);

// Saves the settings (a failure is shown through the presenter and the
// shutdown goes on with the link's teardown), empties the lists, stops the
// link's threads, frees the link objects and deletes the emergency file.
// When the settings could not be saved the lists and the emergency file are
// left as they are.  Failures of single steps end that step silently.
void EndWorkstation(Method& method, Measurement& measurement, Session& session,
                    const WorkstationLinkHooks& link = {});
