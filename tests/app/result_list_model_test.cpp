// The result list's model: lines in the order added, one insertion signal per line (or one per
// batch while deferred), clearing, and refusing a line beyond its capacity without changing.
#include "app/result_list_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <stdexcept>

namespace {

TEST(ResultListModel, KeepsLinesInOrderOneInsertionEach) {
    ResultListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const QStringList lines = {"[0] a", "", "          [0] x]y", "multi\nline"};
    for (const QString& line : lines) model.Append(line);
    ASSERT_EQ(model.rowCount(), lines.size());
    EXPECT_EQ(inserted.count(), lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        EXPECT_EQ(model.Line(row), lines[row]);
        EXPECT_EQ(model.data(model.index(row), Qt::EditRole).toString(), lines[row]);
        EXPECT_EQ(inserted[row][1].toInt(), row);
    }
    EXPECT_FALSE(model.data(model.index(0), Qt::DecorationRole).isValid());
    EXPECT_THROW(model.Line(lines.size()), std::out_of_range);
    EXPECT_THROW(model.Line(-1), std::out_of_range);
}

// Deferred lines are stored at once but announced together, in one insertion; until then the
// view sees no row of them (no index, no data), and leaving the deferred state announces them.
TEST(ResultListModel, DeferredLinesAreAnnouncedInOneInsertion) {
    ResultListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.Append(QStringLiteral("[0] a"));
    model.SetDeferred(true);
    for (const char* line : {"[1] b", "[2] c", "[3] d"}) model.Append(QString::fromUtf8(line));
    EXPECT_EQ(model.Count(), 4);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.Line(3), QStringLiteral("[3] d")) << "stored, not yet shown";
    EXPECT_FALSE(model.index(1).isValid());
    model.Flush();
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 1);
    EXPECT_EQ(inserted[1][2].toInt(), 3);
    EXPECT_EQ(model.rowCount(), 4);
    model.Append(QStringLiteral("[4] e"));
    model.SetDeferred(false);
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(model.data(model.index(4), Qt::EditRole).toString(), QStringLiteral("[4] e"));
    // The view's indexes: one column, no children, none past the rows it was told of.
    EXPECT_TRUE(model.index(0).isValid());
    EXPECT_FALSE(model.index(5).isValid());
    EXPECT_FALSE(model.index(-1).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(0, 0, model.index(0)).isValid());
    EXPECT_EQ(model.index(2).row(), 2);
}

// Shown on one row: every line break is a mark, "\r\n" one mark; the real text stays.
TEST(ResultListModel, LineBreaksAreShownAsMarks) {
    const struct {
        QString line, shown;
    } cases[] = {
        {"[0] plain", "[0] plain"},
        {"[0] a\nb", "[0] a\u21B5b"},
        {"[0] a\r\nb\rc", "[0] a\u21B5b\u21B5c"},
        {"[0] a\n\nb", "[0] a\u21B5\u21B5b"},
        {QString("[0] a") + QChar::LineSeparator + "b" + QChar::ParagraphSeparator,
         "[0] a\u21B5b\u21B5"},
        {"[0] \r", "[0] \u21B5"},
    };
    ResultListModel model;
    for (const auto& c : cases) {
        model.Append(c.line);
        const QModelIndex index = model.index(model.Count() - 1);
        EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), c.shown);
        EXPECT_EQ(model.Line(index.row()), c.line);
    }
}

TEST(ResultListModel, ClearEmptiesAndAcceptsNewLines) {
    ResultListModel model;
    for (int i = 0; i < 1000; ++i) model.Append(QString::number(i));
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.Append("again");
    EXPECT_EQ(model.Line(0), "again");
}

TEST(ResultListModel, RefusesALineBeyondItsCapacityAndStaysAsItWas) {
    ResultListModel model;
    model.SetCapacity(2);
    model.Append("one");
    model.Append("two");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    EXPECT_THROW(model.Append("three"), std::length_error);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.Line(1), "two");
}

TEST(ResultListModel, MatchFindsLinesByTheirStartForTypeAhead) {
    ResultListModel model;
    for (const char* line : {"[0] a", "          [0] b", "[1] c", "-- rien --"}) model.Append(line);
    const QModelIndexList found =
        model.match(model.index(0), Qt::DisplayRole, "[1", 1, Qt::MatchStartsWith | Qt::MatchWrap);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().row(), 2);
}

}  // namespace
