/*
 * Drives the package list window through a list driver against a temporary database seeded with
 * four packages, and checks ordering, sorting by a column title, adding and renaming with
 * duplicate checks, deleting and the keys the name field takes. Each test builds its own window on
 * the fixture's database. The scripted dialogs record every message and question the window raises
 * and hand back queued answers, so a test pushes "Yes" before the click that asks. The last test
 * opens a second connection to the same file, so data changes between the window's in-use check
 * and its delete.
 */
#include "core/app/Sql.h"
#include "ui/quotes/Packages.h"
#include "support/ListWindowDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

namespace {

class PackagesTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        // Names mix cases, so the unsorted grid lists them with capitals first (Used, Zulu, alpha,
        // beta), not alphabetically regardless of case.
        db()->exec(QStringLiteral("INSERT INTO Package (Pack_ID, Pack_Name, Pack_Description) VALUES "
                                  "(1, 'beta', 'b'), (2, 'Zulu', 'z'), (3, 'alpha', 'a'), (4, 'Used', 'u')"));
        // Package 4 is named by a quote header; package 3 only has a volume scenario.
        db()->exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Package) VALUES ('q', 4), ('none', -1)"));
        db()->exec(QStringLiteral("INSERT INTO Volumes (VolumeName, VolumePackage) VALUES ('v', 3)"));
    }
    QString scalar(const QString &sql)
    {
        return db()->scalar(sql).toString();
    }
    // Records the dialogs asked during one test and supplies the answers queued in it; `asked` is
    // cleared between steps so each expectation sees only that step's dialogs.
    ScriptedDialogsScope dlg;
};

TEST_F(PackagesTest, ListsInPlainOrderAndSortsByTitle)
{
    TPackageForm f(db());
    ListWindowDriver d(&f, QStringLiteral("PackageGrid"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Packages"));
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("Used"), QStringLiteral("Zulu"),
                                        QStringLiteral("alpha"), QStringLiteral("beta")}));
    // Column 1 holds descriptions, so sorting by its title orders a, b, u, z, which is alpha,
    // beta, Used, Zulu.
    d.clickTitle(1);
    EXPECT_EQ(d.column(1), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("u"),
                                        QStringLiteral("z")}));
}

TEST_F(PackagesTest, AddRenameAndOverwrite)
{
    TPackageForm f(db());
    ListWindowDriver d(&f, QStringLiteral("PackageGrid"));
    // Adding a name that already exists gives a message only and asks no question.
    d.type(QStringLiteral("ed_name"), QStringLiteral("Zulu"));
    d.click(QStringLiteral("btn_add"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Package Exists: This package already exists!")});

    dlg->asked.clear();
    // The name has non-ASCII letters and single quotes, and the description has double quotes; the
    // check query doubles each single quote to match the stored name.
    d.type(QStringLiteral("ed_name"), QStringLiteral("Ünïcode 'q'"));
    d.type(QStringLiteral("ed_description"), QStringLiteral("\"d\""));
    d.click(QStringLiteral("btn_add"));
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Pack_Description FROM Package WHERE Pack_Name='Ünïcode ''q'''")),
              QStringLiteral("\"d\""));

    // Double-clicking the "beta" row loads package 1 for editing.
    d.doubleClickRow(d.rowOf(QStringLiteral("beta")));
    EXPECT_EQ(f.selectedPackageId(), 1);
    // Renaming to the name of a different package is refused with a message.
    d.type(QStringLiteral("ed_name"), QStringLiteral("alpha"));
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
        "Package Exists: This package name already exists and the current one cannot be renamed to this!")});

    dlg->asked.clear();
    // Saving under the package's own name with a new description asks to overwrite; after "Yes"
    // the edit selection resets to -1.
    d.type(QStringLiteral("ed_name"), QStringLiteral("beta"));
    d.type(QStringLiteral("ed_description"), QStringLiteral("new b"));
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(questionTexts(*dlg.d), QStringList{QStringLiteral(
        "Overwrite: Do you realy want to owerwrite this package name or description?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Pack_Description FROM Package WHERE Pack_ID=1")), QStringLiteral("new b"));
    EXPECT_EQ(f.selectedPackageId(), -1);
}

TEST_F(PackagesTest, InUseOnlyThroughQuoteHeaders)
{
    TPackageForm f(db());
    ListWindowDriver d(&f, QStringLiteral("PackageGrid"));
    // "Used" is package 4, named by a quote header, and "alpha" is package 3, used only by a
    // volume; one confirmation covers both, "alpha" goes and "Used" stays with a failure message.
    d.selectRows({QStringLiteral("Used"), QStringLiteral("alpha")});
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(questionTexts(*dlg.d), QStringList{QStringLiteral(
        "Delete: Do you realy want to delete the selected package? Data cannot be restored!")});
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
        "Delete failure: One or more selected line is used in quote models or quotes and cannot be deleted!")});
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("Used"), QStringLiteral("Zulu"), QStringLiteral("beta")}));
    // The scenario of the deleted package stays.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Volumes WHERE VolumePackage=3")), QStringLiteral("1"));
}

TEST_F(PackagesTest, EnterAndEscapeDoNotClose)
{
    TPackageForm f(db());
    ListWindowDriver d(&f, QStringLiteral("PackageGrid"));
    // Return, Enter and Escape in the name field leave the window open and raise no dialog.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(d.edit(QStringLiteral("ed_name")), key);
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_TRUE(dlg->asked.isEmpty());
    d.click(QStringLiteral("btn_close"));
    EXPECT_FALSE(f.isVisible());
}

} // namespace

TEST_F(PackagesTest, APackageThatAnotherCopyPutAQuoteIntoSinceTheClickStays)
{
    TPackageForm f(db());
    ListWindowDriver d(&f, QStringLiteral("PackageGrid"));
    // The window's in-use test passed; then the other copy puts a quote into the package.
    ASSERT_FALSE(f.isPackageUsed(1));
    // A second connection to the same database file acts as another copy of the program.
    Sql::Connection theirs(db()->fileName());
    theirs.exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Package) VALUES ('new', 1)"));
    // Delete checks use again when it writes, so it refuses package 1, reports it and leaves the
    // row.
    f.Delete(1);
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
        "Error: The package \"beta\" is now used by a quote (one was put into it in another window), "
        "so it was not deleted. The packages are shown as stored now.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Package WHERE Pack_ID=1")), QStringLiteral("1"));
    // Unused, it goes.
    f.Delete(2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Package WHERE Pack_ID=2")), QStringLiteral("0"));
}
