// "Détails", driven through the tester window on the offscreen platform: F1 opens it, a node
// selects its text in the pattern field and the cursor selects its node, an error replaces the
// tree, a click on an example fills the pattern field, the table reads the run's places, and
// the placement is stored beside the window's.
#include "app/details_window.h"

#include <QApplication>
#include <QClipboard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/details_match_model.h"
#include "app/form1.h"
#include "app/replace_dialog.h"
#include "app/result_list_model.h"
#include "engine/com/server.h"
#include "platform/com/runtime.h"

// Drives a real TForm1 through its widgets and reads the outcome from the child windows, the match
// table's model and the stored settings. The engine class is registered once before the first form
// is built and released after the last one is gone. Around each test, init() empties the settings
// and shows a new form, and cleanup() destroys it. Tests reach the details window through
// PressF1(), which looks it up among the form's children, so such a pointer is good only as long
// as that form lives.
class DetailsWindowTest : public QObject {
    Q_OBJECT

  private:
    // Held from initTestCase() to cleanupTestCase(), where it is reset before CoUninitialize() so
    // that the registration ends while COM is still up.
    std::unique_ptr<com::ClassRegistration> engineClass_;
    std::unique_ptr<TForm1> form_;

    // Gives null when the form never becomes active, since QVERIFY returns without a value and so
    // can't be used in a function that returns a pointer. The lookup also finds a window opened by
    // an earlier press.
    DetailsWindow* PressF1() {
        form_->activateWindow();
        if (!QTest::qWaitForWindowActive(form_.get())) return nullptr;
        QTest::keyClick(form_->edtPattern, Qt::Key_F1);
        return form_->findChild<DetailsWindow*>();
    }
    // Searches every level of the tree, comparing the whole text of column 0, and gives the first
    // hit or null.
    static QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text) {
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return items.isEmpty() ? nullptr : items.first();
    }

  private slots:
    void initTestCase() {
        QVERIFY(com::SUCCEEDED(com::CoInitialize(nullptr)));
        engineClass_ = vantello::engine::com_server::RegisterRegExpClass();
    }
    void cleanupTestCase() {
        engineClass_.reset();
        com::CoUninitialize();
    }
    void init() {
        QSettings(QStringLiteral("Korvath"), QStringLiteral("Vantello")).clear();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    // Qt Test runs this after a failed test too. The form has to go before the next init() empties
    // the settings, because its Window* values are in the store once it is destroyed.
    void cleanup() { form_.reset(); }

    void f1OpensOneNonModalWindow() {
        QVERIFY(!form_->findChild<DetailsWindow*>());
        DetailsWindow* details = PressF1();
        QVERIFY(details);
        QVERIFY(details->isVisible());
        QVERIFY(!details->isModal());
        QCOMPARE(details->windowTitle(), QStringLiteral("Détails"));
        QCOMPARE(details->tabs->count(), 5);
        QCOMPARE(PressF1(), details);  // reused
        // The pointer comparison alone isn't enough: findChild() returns one child even if a
        // second press had added another window, so the children are counted too.
        QCOMPARE(form_->findChildren<DetailsWindow*>().size(), 1);
    }

    void nodeSelectsItsSpanAndCursorSelectsItsNode() {
        // Offsets in the pattern: x is 0, the group "(ab)" covers 1 to 4, '+' is 5, and the back
        // reference covers 6 and 7. Selecting the group's node must therefore give start 1 and
        // four characters.
        form_->edtPattern->setText(QStringLiteral("x(ab)+\\1"));
        DetailsWindow* details = PressF1();
        QVERIFY(details);
        QTreeWidgetItem* group =
            Find(details->treExplanation, QStringLiteral("groupe capturant n° 1"));
        QVERIFY(group);
        details->treExplanation->setCurrentItem(group);
        QCOMPARE(form_->edtPattern->selectionStart(), 1);
        QCOMPARE(form_->edtPattern->selectedText(), QStringLiteral("(ab)"));

        form_->edtPattern->setCursorPosition(7);  // inside \1
        QCOMPARE(details->treExplanation->currentItem()->text(0),
                 QStringLiteral("référence arrière au groupe 1"));
        form_->edtPattern->setCursorPosition(5);  // the '+'
        QCOMPARE(details->treExplanation->currentItem()->text(0),
                 QStringLiteral("répété 1 fois ou plus, le plus possible"));
    }

    void anErrorReplacesTheTreeAndPitfallsFollow() {
        DetailsWindow* details = PressF1();
        // Set after F1, so the checks below also need the open window to follow edits of the
        // pattern field.
        form_->edtPattern->setText(QStringLiteral("(?<an>\\d+)"));
        QCOMPARE(details->treExplanation->topLevelItemCount(), 0);
        QVERIFY(details->lblExplanationError->text().contains(QStringLiteral("position 1")));
        // The named group only: the rules read from the tree (\d) need a tree.
        QCOMPARE(details->lstPitfalls->topLevelItemCount(), 1);
        QCOMPARE(details->lstPitfalls->topLevelItem(0)->text(0), QStringLiteral("(?<an>"));
        QVERIFY(details->edtCode->toPlainText().contains(
            QStringLiteral("re.Pattern = \"(?<an>\\d+)\"")));
    }

    void exampleClickFillsThePatternField() {
        DetailsWindow* details = PressF1();
        const QRect cell =
            details->tblCheatSheet->visualItemRect(details->tblCheatSheet->item(0, 2));
        details->tabs->setCurrentWidget(details->tblCheatSheet);
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the table widget itself.
        QTest::mouseClick(details->tblCheatSheet->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(form_->edtPattern->text(), details->tblCheatSheet->item(0, 2)->text());
    }

    void tableReadsTheRunsPlaces() {
        DetailsWindow* details = PressF1();
        // Gives three matches in "a\nzb a": a at 0, b at 3 and a at 5. For b the first alternative
        // fails, so group 1 takes no part, while (x?) takes part with an empty capture. The table
        // has to tell these two cases apart.
        form_->edtPattern->setText(QStringLiteral("(a)|(b)(x?)"));
        form_->edtText->setPlainText(QStringLiteral("a\nzb a"));
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        const DetailsMatchModel& table = details->Matches();
        QCOMPARE(table.rowCount(), 3);
        // Five fixed columns (0 to 4: number, line:column, position, length, value) come before
        // the groups, so group n is in column 4 + n.
        QCOMPARE(table.columnCount(), DetailsMatchModel::kFixedColumns + 3);
        const auto cell = [&](int row, int column) {
            return table.data(table.index(row, column), Qt::DisplayRole).toString();
        };
        QCOMPARE(cell(1, 1), QStringLiteral("2:2"));  // b after "a\nz"
        QCOMPARE(cell(1, 2), QStringLiteral("3"));
        QCOMPARE(cell(1, 3), QStringLiteral("1"));
        QCOMPARE(cell(1, 4), QStringLiteral("b"));
        QCOMPARE(cell(1, 5), QStringLiteral("non utilisé"));
        // Qt::UserRole is true for a group that took no part, which lets a reader tell it from an
        // empty capture without comparing the shown text.
        QVERIFY(table.data(table.index(1, 5), Qt::UserRole).toBool());
        QCOMPARE(cell(1, 7), QString());  // (x?) took part and captured nothing
        QVERIFY(!table.data(table.index(1, 7), Qt::UserRole).toBool());
        QCOMPARE(cell(2, 1), QStringLiteral("2:4"));

        details->tblMatches->sortByColumn(4, Qt::DescendingOrder);  // by value: b first
        QCOMPARE(cell(0, 4), QStringLiteral("b"));
        // The number column keeps the match's own zero-based number: b is match 1 though it now
        // stands in row 0.
        QCOMPARE(cell(0, 0), QStringLiteral("1"));
        const QStringList tsv = table.ToTsv().split(u'\n');
        QCOMPARE(
            tsv[0],
            QStringLiteral(
                "n°\tligne:colonne\tposition\tlongueur\tvaleur\tgroupe 1\tgroupe 2\tgroupe 3"));
        // Rows are exported in the sorted order, so b comes first after the header. Its line ends
        // in a tab because the last field, group 3, is empty.
        QCOMPARE(tsv[1], QStringLiteral("1\t2:2\t3\t1\tb\tnon utilisé\tb\t"));
    }

    // Sorting reorders rows over the run's own places (the same object, no copy of a row): by
    // length with ties kept in match order, by a group with "non utilisé" first, and back.
    void sortingPermutesTheRowsOverTheRunsPlaces() {
        DetailsWindow* details = PressF1();
        // Only "ab" uses group 1. In the match "a", the group first takes the letter, but \w+
        // still needs one, so the engine backtracks and leaves the group unused.
        form_->edtPattern->setText(QStringLiteral("(a)?\\w+"));
        form_->edtText->setPlainText(QStringLiteral("bbb a cc ab dd"));
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        const DetailsMatchModel& table = details->Matches();
        const auto column = [&](int c) {
            QStringList cells;
            for (int row = 0; row < table.rowCount(); ++row)
                cells << table.data(table.index(row, c), Qt::DisplayRole).toString();
            return cells.join(u',');
        };
        // Kept only to compare identity at the end: the same address after three sorts shows that
        // the places were not replaced.
        const RunPlaces* places = table.Places().get();
        QCOMPARE(column(4), QStringLiteral("bbb,a,cc,ab,dd"));
        details->tblMatches->sortByColumn(3, Qt::AscendingOrder);
        QCOMPARE(column(4), QStringLiteral("a,cc,ab,dd,bbb"));
        QCOMPARE(column(0), QStringLiteral("1,2,3,4,0"));
        details->tblMatches->sortByColumn(5, Qt::AscendingOrder);
        QCOMPARE(column(5), QStringLiteral("non utilisé,non utilisé,non utilisé,non utilisé,a"));
        // Ties follow the match number and not the rows' previous order: the length sort had left
        // bbb last, yet here it leads the four unused rows.
        QCOMPARE(column(4), QStringLiteral("bbb,a,cc,dd,ab"));
        details->tblMatches->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(column(0), QStringLiteral("0,1,2,3,4"));
        QCOMPARE(table.Places().get(), places);
    }

    void placementIsStoredBesideTheWindows() {
        DetailsWindow* details = PressF1();
        details->setGeometry(40, 50, 500, 300);
        details->close();
        QSettings store(QStringLiteral("Korvath"), QStringLiteral("Vantello"));
        QCOMPARE(store.value("DetailsWidth").toString(), QStringLiteral("500"));
        QCOMPARE(store.value("DetailsHeight").toString(), QStringLiteral("300"));
        // Reset first because assigning the result of make_unique would build the new form before
        // destroying the old one, and both would exist at once.
        form_.reset();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QCOMPARE(PressF1()->size(), QSize(500, 300));
    }

    // "Remplacer…" and "Détails" open centred over the window at one size, keep their
    // placements as Replace* and Details* beside the window's own values, and leave those as a
    // session without them stores them.
    void bothSecondWindowsArePlacedAlikeAndStoredBesideTheWindow() {
        const auto windowValues = [] {
            QSettings store(QStringLiteral("Korvath"), QStringLiteral("Vantello"));
            QStringList values;
            for (const QString& key : store.allKeys())
                if (key.startsWith(QStringLiteral("Window")))
                    values << key + u'=' + store.value(key).toString();
            return values;
        };
        // Destroying the form from init(), which opened neither second window, leaves the
        // reference values in the store. They are read here and compared near the end with those
        // of a session that opened both.
        form_.reset();
        const QStringList alone = windowValues();
        QVERIFY(!alone.isEmpty());
        QSettings(QStringLiteral("Korvath"), QStringLiteral("Vantello")).clear();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

        QWidget* details = PressF1();
        QWidget* replace = OpenReplaceDialog(*form_);
        const QPoint centre = form_->geometry().center();
        for (QWidget* second : {details, replace}) {
            QCOMPARE(second->size(), QSize(460, 260));
            // Within a few pixels: the window system may still nudge a new window by its frame.
            QVERIFY2((second->geometry().center() - centre).manhattanLength() <= 8,
                     qPrintable(QStringLiteral("%5 centre %1,%2 for the window's %3,%4")
                                    .arg(second->geometry().center().x())
                                    .arg(second->geometry().center().y())
                                    .arg(centre.x())
                                    .arg(centre.y())
                                    .arg(second->metaObject()->className())));
        }
        // The two rectangles differ in every value, so a placement stored under the other window's
        // prefix would show.
        details->setGeometry(30, 40, 510, 310);
        replace->setGeometry(60, 70, 420, 240);
        details->close();
        replace->close();
        {
            QSettings store(QStringLiteral("Korvath"), QStringLiteral("Vantello"));
            const QStringList expected = {"DetailsHeight", "DetailsLeft",   "DetailsTop",
                                          "DetailsWidth",  "ReplaceHeight", "ReplaceLeft",
                                          "ReplaceTop",    "ReplaceWidth"};
            // Compares the whole list, order included, so the expected keys are alphabetical. It
            // also shows that no Window* key is written while the form is still alive.
            QCOMPARE(store.allKeys(), expected);
            QCOMPARE(store.value("ReplaceLeft").toString(), QStringLiteral("60"));
            QCOMPARE(store.value("ReplaceHeight").toString(), QStringLiteral("240"));
        }
        form_.reset();
        QCOMPARE(windowValues(), alone);

        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // The windows are opened in the opposite order from the first time, and each must still
        // get back its own rectangle exactly.
        QCOMPARE(OpenReplaceDialog(*form_)->geometry(), QRect(60, 70, 420, 240));
        QCOMPARE(PressF1()->geometry(), QRect(30, 40, 510, 310));
    }
};

int main(int argc, char* argv[]) {
    // Qt reads the platform name while QApplication is being built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application so that it is destroyed after it; the directory is removed
    // at that point.
    QTemporaryDir settings;
    // Must run before the first QSettings object is created. The tests clear and rewrite the
    // application's user settings, and the redirection sends those writes to the temporary
    // directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    DetailsWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "details_window_test.moc"
