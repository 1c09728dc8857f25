#pragma once
// A temporary folder per test, holding the database and the settings file, with Glob pointed
// at them and restored afterwards.

#include "core/app/Globals.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class TempEnvTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Creates a fresh database with every table at path("test.db") and makes it current.
    QString makeDatabase(const QString &name = QStringLiteral("test.db"));

    QTemporaryDir m_dir;
    TGlobals m_saved;
};
