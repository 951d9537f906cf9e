#pragma once
// Where the programs' files live.
//
// The tree is the installed layout: Dorvi, Brimtallow and Dorvi.dat at its
// root, the workstation in Software/Qelto, the document manager in
// Software/Lumiscribe.  What the programs write for the instrument and its
// users lives in the station folder:
//
// - A tree that names a station (the file "Station.txt" at its root, written
//   by the install when the build was configured with QELTO_STATION_DIR; the
//   environment variable QELTO_STATION_DIR overrides it) is never written,
//   whoever runs it, root included.  A file or folder a program writes lives
//   at the same place in the station, laid out like the tree; the station's
//   copy of a file the tree holds starts as the tree's (an administrator
//   pre-sets the defaults there); files and folders the tree does not hold
//   start empty.  The station is shared by every account of the instrument's
//   PC: its folders are made 2770 (the setgid folder's group), its files
//   0660, whatever the umask (StationFile gives them their modes; the
//   process keeps the account's umask for what it makes elsewhere).
// - A tree that names no station, or names itself, is its own station: it
//   is read and written in place (the build's staged trees, the tests' and
//   scripts/run's installed copies, a copy in a home folder).
// - Files no program writes (texts, help, pictures, the libraries, the
//   delivery's version, flags such as the generation-3 marker) are read from
//   the tree itself.
//
// Every writer asks WritablePath() for the place of its file, e.g.
//   WritablePath(ProgramFolder() + "Qelto.ini")
//   WritablePath(QDir::currentPath() + "/Dorvi.dat")
//   WritablePath(ProgramFolder() + "Data/")            (a folder: trailing "/")
// Qt Core and POSIX only; safe from any thread.
#include <QString>

// The root of the running program's tree: ProgramFolder() without a
// trailing "Software/<program>/", else ProgramFolder() itself (Dorvi and
// Brimtallow live at the root; SetProgramFolder() moves it in tests).
// Without a trailing "/".
QString TreeRoot();

// The file at the tree's root that names its station.
inline constexpr char kStationFileName[] = "Station.txt";

// The station folder, without a trailing "/": the environment variable
// QELTO_STATION_DIR when set, else the folder the tree's "Station.txt"
// names, else TreeRoot().
QString StationRoot();

// True when the tree is its own station (it names none, or itself).
bool StationIsTree();

// Readies the program for its station and says what keeps it from writing
// there, once, at its start: empty when it can work.  A station that is
// missing or no folder is named with the commands that make it, one that
// is not setgid or is open to others with "chmod 2770", and one this
// account cannot write with the command that adds it to the folder's
// group.  A tree that is its own station but cannot be
// written by this account is named with the option that names a station.
// Either way the program writes nothing anywhere else.
QString OpenStation();

// Whether the station's copy of a path starts as the tree's copy.
enum class TreeCopy {
  Seeded,  // a copy of the tree's file or folder, when the tree holds one
  Fresh,   // never copied: logs, the emergency file, temporary files
};

// The place of `treePath` (an absolute path in the tree; a folder ends in
// "/") in the station, made nowhere: `treePath` itself when the tree is its
// own station or the path lies outside the tree.  For files the programs
// only read but the administrator keeps beside the station's files (the
// laboratory server's password file).
QString StationPath(const QString& treePath);

// Where the file or folder `treePath` is read and written:
// StationPath(treePath), with the folders on the way made (2770) when the
// station is apart from the tree.  When it does not exist yet and `copy` is
// Seeded, the tree's file (or folder, with all it holds) is copied there
// first (files 0660, folders 2770), never over or through anything already
// there.  A copy or folder that cannot be made is reported once, naming it
// (a message on the program's main thread, a warning elsewhere); the writer
// that uses the path then reports its own failure.
QString WritablePath(const QString& treePath, TreeCopy copy = TreeCopy::Seeded);

// The folder of Dorvi's users files, stored prints and login counts:
// "Nerova" in the station when it is apart from the tree (made 2770; empty
// when it is a link, no folder, or open to others), else the account's own
// owner-only folder (PrivateFiles::NerovaFolder).
QString UsersDataFolder();
// The same folder's name, made nowhere, for messages.
QString UsersDataFolderName();

// Says `text` (a file that cannot be written or is refused) once per text:
// a warning at once and a message from the program's event loop, whichever
// thread asks (never inside the caller's own work).
void ReportFileProblemOnce(const QString& text);

// Tests: copies are published as on a file system that refuses the
// no-replace rename (NFS, eCryptfs).
void SetRenameFlagRefusedForTests(bool refused);
