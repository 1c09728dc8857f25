#pragma once
// A temporary folder per test for the database, and the handle on the database made there.
// SettingsEnvTest adds the settings: Glob pointed at the folder and restored afterwards, for the
// tests of the settings and of the main window, which reads the current file from them.

#include "core/app/Globals.h"
#include "core/app/Sql.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class TempEnvTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes the bytes as path(name), replacing any file there; returns the path.
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    // A database at path(name) whose QuoteSetup is a view that never ends; db() stays as it was.
    QString makeDatabaseWithView(const QString &name) const;
    // Overwrites the first page of the table's rows in the file: the structure still reads as a
    // sound database, a statement that reads the table meets the damage.
    static void damageTable(const QString &file, const QString &table);
    // Creates a fresh database with every table at path(name) and opens db() on it.
    QString makeDatabase(const QString &name = QStringLiteral("test.db"));
    // The handle on the database makeDatabase made last; null before.
    Sql::Database db() const { return m_db; }

    QTemporaryDir m_dir;

private:
    Sql::Database m_db;
};

class SettingsEnvTest : public TempEnvTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // As TempEnvTest's, and the new file becomes the settings' current database.
    QString makeDatabase(const QString &name = QStringLiteral("test.db"));

    TGlobals m_saved;
};
