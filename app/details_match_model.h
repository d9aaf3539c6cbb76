#pragma once
// The "Correspondances" tab's table: one row per match of the last run, read from the run's
// places (RunPlaces, the one search of the run): number, start as line:column, start offset,
// length, value, then one column per group. A group that took no part shows "non utilisé" (in
// grey, role Qt::UserRole true), an empty capture shows nothing. Nothing is stored per row, so a
// million rows cost the line-start index of the subject only. Sorting is a permutation of rows.
#include <QAbstractTableModel>
#include <vector>

#include "app/run_places.h"

class DetailsMatchModel : public QAbstractTableModel {
  public:
    static constexpr int kFixedColumns = 5;   // n°, ligne:colonne, position, longueur, valeur
    static constexpr int kValueLimit = 1000;  // longer values are cut in the cells (not in copies)

    explicit DetailsMatchModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Follows `places` (null: no run); resets the table.
    void Show(SharedRunPlaces places);
    const SharedRunPlaces& Places() const { return places_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The match a row shows (after sorting).
    int MatchAt(int row) const { return order_.empty() ? row : order_[std::size_t(row)]; }
    // Line and column (both from 1) of a subject offset.
    std::pair<int, int> LineColumn(int offset) const;
    // The rows as tab-separated text, a header line first; values whole, tabs and line breaks in
    // them written as \t, \n, \r so that each row stays one line.
    QString ToTsv() const;

  private:
    QString Cell(int match, int column, bool whole) const;

    SharedRunPlaces places_;
    std::vector<int> lineStarts_;  // offsets where each line of the subject starts
    std::vector<int> order_;       // row -> match, empty while unsorted
};
