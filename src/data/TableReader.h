#pragma once
// The generic table reader: turns the text of one table asset (a bare JSON array of row
// objects) into rows in file order and hands them to the table's reader. Bad data is reported
// and skipped; nothing here throws.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/JsonHelper.h"
#include "framework/MnDebug.h"

template <JsonFields::Record T>
class TableReader {
public:
    // rscPath and rscName locate the table asset and name it in diagnostics.
    TableReader(std::string rscPath, std::string rscName)
        : _rscPath(std::move(rscPath)), _rscName(std::move(rscName)) {}
    virtual ~TableReader() = default;
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    const std::string& RscPath() const { return _rscPath; }
    const std::string& RscName() const { return _rscName; }

    // Reads a whole table text. A text that is not a JSON array of objects loads nothing and
    // returns false. A null row is skipped; a key repeated inside a row keeps its last value.
    // Both are reported. The rows that remain go to OnTableLoaded, which starts afresh.
    bool TextFileRead(std::string_view jsonString) {
        std::vector<std::string> duplicateKeys;
        auto rows = JsonHelper::FromJson<T>(jsonString, "TableReader", &duplicateKeys);
        if (!rows) {
            ReportCantLoad();
            return false;
        }
        for (const std::string& key : duplicateKeys)
            MnDebug::LogError("[TableReader] Duplicate key in a row. rscName : " + _rscName +
                              ", key : " + key);
        std::vector<T> tableDatas;
        tableDatas.reserve(rows->size());
        for (std::size_t i = 0; i < rows->size(); ++i) {
            if (!(*rows)[i]) {
                MnDebug::LogError("[TableReader] Row is null. rscName : " + _rscName +
                                  ", row : " + std::to_string(i));
                continue;
            }
            tableDatas.push_back(std::move(*(*rows)[i]));
        }
        OnTableLoaded(std::move(tableDatas));
        return true;
    }

    // The diagnostic of a table that can't be loaded: also for an asset that holds no text.
    void ReportCantLoad() const {
        MnDebug::LogError("[TableReader] Table Can't Load. rscPath : " + _rscPath +
                          ", rscName : " + _rscName);
    }

protected:
    // Receives the rows in file order; replaces whatever the reader held before.
    virtual void OnTableLoaded(std::vector<T> tableDatas) = 0;

private:
    std::string _rscPath;
    std::string _rscName;
};

// Rows in file order with a unique key each. A second row with a key already present is a data
// error: it is reported by the reader and left out, so the first row of that key stays.
template <class Key, class T>
class KeyedRows {
public:
    void Clear() {
        _rows.clear();
        _positions.clear();
    }
    // False when the key is already taken (the row is not added).
    bool Add(const Key& key, T row) {
        if (_positions.contains(key)) return false;
        _positions.emplace(key, _rows.size());
        _rows.push_back(std::move(row));
        return true;
    }
    const T* Find(const Key& key) const {
        const auto it = _positions.find(key);
        return it == _positions.end() ? nullptr : &_rows[it->second];
    }
    const std::vector<T>& Rows() const { return _rows; }
    std::size_t Count() const { return _rows.size(); }

private:
    std::vector<T> _rows;
    std::unordered_map<Key, std::size_t> _positions;
};
