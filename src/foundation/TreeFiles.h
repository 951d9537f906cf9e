#pragma once
// Where the programs' files live.
//
// The tree is the installed layout: Dorvi, Brimtallow and Dorvi.dat at its
// root, the workstation in Software/Qelto, the document manager in
// Software/Lumiscribe.
//
// - A tree that belongs to the user running the program (a staged copy in
//   the tests, scripts/run's ./run, a copy in a home folder) is read and
//   written in place.
// - A tree of another user (an administrator's install, root-owned and
//   writable by nobody else) is never written.  A file or folder a program
//   writes lives at the same place in the user's own copy of the tree,
//   UserTreeFolder(), whose folders are owner-only (0700).  The copy of a
//   file the tree holds starts as the tree's (an administrator pre-sets the
//   defaults there); files and folders the tree does not hold start empty.
// - Files no program writes (texts, help, pictures, the libraries, flags
//   such as the generation-3 marker) are read from the tree itself.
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

// True when TreeRoot() belongs to the user running the program (its owner
// is the effective user): files are then written in place.
bool TreeIsOwn();

// The user's own copy of the tree: the folder "QeltoSuite" in the user's
// data folder ($XDG_DATA_HOME when absolute, else ~/.local/share).
QString UserTreeFolder();

// Whether the user's copy of a path starts as the tree's copy.
enum class TreeCopy {
  Seeded,  // a copy of the tree's file or folder, when the tree holds one
  Fresh,   // never copied: logs, the emergency file, temporary files
};

// Where the file or folder `treePath` (an absolute path in the tree; a
// folder ends in "/") is read and written by this user:
// - `treePath` itself when the tree is the user's own (TreeIsOwn()) or the
//   path lies outside the tree;
// - else its place in UserTreeFolder() (same relative path, same trailing
//   "/"), with the folders on the way made owner-only (0700).  When it does
//   not exist yet and `copy` is Seeded, the tree's file (or folder, with all
//   it holds) is copied there first, owner-only (files 0600, folders 0700),
//   never over or through anything already there.
// A user's copy that cannot be made is not reported here: the writer that
// uses the path reports its own failure, naming it.
QString WritablePath(const QString& treePath, TreeCopy copy = TreeCopy::Seeded);
