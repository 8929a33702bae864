#pragma once
// The data inspector's list of data types as the options dialog edits it:
// every converter the program offers, in the user's order, each shown or
// not and possibly renamed, kept in the settings between runs.
#include <memory>
#include <vector>

#include "app/MainSettings.h"
#include "inspector/DataInspector.h"

// One row: the converter (its TypeName is the name shown) and whether the
// inspector shows it.
struct TDataTypeRow {
  std::unique_ptr<TDataTypeConverter> Converter;
  bool Checked = true;
  // The name the converter had before it was renamed; with the class it
  // tells converters of one class apart (every plug-in type has the same
  // class).
  String DefaultName;
};
using TDataTypeRows = std::vector<TDataTypeRow>;

// A row as stored.
struct TStoredDataType {
  String ClassName;
  String DefaultName;  // empty: the first converter of the class
  String Name;         // empty: the converter's own name
  bool Checked = true;
  bool operator==(const TStoredDataType&) const = default;
};

// The class name of a converter ("TInt32Converter", "TDataTypeConverterPlugin").
String ConverterClassName(const TDataTypeConverter& converter);

// The rows made from the default converters (taken over) and what was
// stored: each stored row in its order takes the first default converter
// of its class and default name that is still free, renamed and checked as
// stored (a row whose converter no longer exists is skipped); the default
// converters left over follow in their order, checked, under their own
// names. Without stored rows (a reset) that is the default list.
TDataTypeRows MergeDataTypes(std::vector<std::unique_ptr<TDataTypeConverter>> defaults,
                             const std::vector<TStoredDataType>& stored);

// "\DataInspector\DataTypeConverters\": "Count", and per row "Item<i>\"
// with "ClassName", "Name", "Checked" and "DefaultName". Reading never
// raises: unreadable rows are skipped, missing names and checks take their
// defaults.
std::vector<TStoredDataType> ReadStoredDataTypes(TSettingsStore& store);
void WriteStoredDataTypes(TSettingsStore& store, const TDataTypeRows& rows);

// The checked rows' converters in list order: what the inspector shows.
std::vector<const TDataTypeConverter*> CheckedConverters(const TDataTypeRows& rows);
