#pragma once
// How a window names the database file: "Open Database" (typed or chosen with "Select") and
// "Create Database" refuse a file and store a choice in the same words and the same way.

#include <QString>

namespace DatabaseChoice {

// What stays when a choice is refused or not stored: the database in use (`inUse`, the file the
// program works on), or, before any is open, the way to one.
QString whatStays(const QString &inUse);
// The file check's words for a refused file, and what stays.
QString refused(const QString &problem, const QString &inUse);
// Names `file` as the database, in the settings object and in the settings file. When the file
// cannot be written, both keep what they named before and the error (a Failure) says that the
// choice was not saved, why, and what stays.
void store(const QString &file, const QString &inUse);

} // namespace DatabaseChoice
