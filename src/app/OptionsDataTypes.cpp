/*
 * Converts between the live converter list and its stored form, using a converter's class name and
 * its name before renaming as the link between the two. ReadStoredDataTypes yields plain rows,
 * MergeDataTypes pairs them with the default converters and takes those over, and
 * WriteStoredDataTypes saves the merged rows under the same keys. The class name comes from the
 * compiled type, so renaming a converter class breaks the match with rows already stored.
 */
#include "app/OptionsDataTypes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace {

constexpr std::wstring_view kDataTypes = L"\\DataInspector\\DataTypeConverters\\";
// More rows than any program offers: a forged count is not read to its end.
constexpr int64_t kMaxStoredRows = 4096;

String ItemPath(int64_t i) { return String(kDataTypes) + L"Item" + IntToStr(i) + L"\\"; }

template <class F>
bool TryRead(F read) {
  // A read that throws never reaches its assignment, so the target keeps its earlier value; that
  // is how a stored row falls back to its defaults.
  try {
    read();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

String ConverterClassName(const TDataTypeConverter& converter) {
  const char* mangled = typeid(converter).name();
  int status = 0;
  // The demangler allocates its result with malloc, hence the free below; if it fails, the mangled
  // name serves instead.
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  // Only the class's own name: no namespaces.
  if (size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return String(name.begin(), name.end());
}

TDataTypeRows MergeDataTypes(std::vector<std::unique_ptr<TDataTypeConverter>> defaults,
                             const std::vector<TStoredDataType>& stored) {
  TDataTypeRows rows;
  for (const TStoredDataType& s : stored) {
    auto found = std::find_if(defaults.begin(), defaults.end(), [&](const auto& c) {
      // Converters already taken are null after the move, so a duplicate stored row cannot claim
      // the same one twice.
      return c && ConverterClassName(*c) == s.ClassName && (s.DefaultName.empty() || c->TypeName == s.DefaultName);
    });
    if (found == defaults.end()) continue;
    TDataTypeRow row;
    // Must be read before the stored name replaces TypeName, or the next save would record the
    // renamed text as the default and the row would no longer match.
    row.DefaultName = (*found)->TypeName;
    row.Converter = std::move(*found);
    if (!s.Name.empty()) row.Converter->TypeName = s.Name;
    row.Checked = s.Checked;
    rows.push_back(std::move(row));
  }
  for (auto& c : defaults) {
    if (!c) continue;
    TDataTypeRow row;
    row.DefaultName = c->TypeName;
    row.Converter = std::move(c);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<TStoredDataType> ReadStoredDataTypes(TSettingsStore& store) {
  std::vector<TStoredDataType> list;
  int64_t count = 0;
  if (!TryRead([&] { count = store.ReadInt64(kDataTypes, L"Count"); })) return list;
  // A count of -3 becomes 0, and 5000 becomes 4096.
  count = std::clamp<int64_t>(count, 0, kMaxStoredRows);
  for (int64_t i = 0; i < count; ++i) {
    const String path = ItemPath(i);
    TStoredDataType s;
    if (!TryRead([&] { s.ClassName = store.ReadString(path, L"ClassName"); }) || s.ClassName.empty()) continue;
    TryRead([&] { s.Name = store.ReadString(path, L"Name"); });
    TryRead([&] { s.DefaultName = store.ReadString(path, L"DefaultName"); });
    TryRead([&] { s.Checked = store.ReadBool(path, L"Checked"); });
    list.push_back(std::move(s));
  }
  return list;
}

void WriteStoredDataTypes(TSettingsStore& store, const TDataTypeRows& rows) {
  // Entries left from a longer list stay in the store, but reading stops at this count.
  store.WriteInt64(kDataTypes, L"Count", static_cast<int64_t>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const String path = ItemPath(static_cast<int64_t>(i));
    const TDataTypeRow& r = rows[i];
    store.WriteString(path, L"ClassName", ConverterClassName(*r.Converter));
    store.WriteString(path, L"Name", r.Converter->TypeName);
    store.WriteBool(path, L"Checked", r.Checked);
    store.WriteString(path, L"DefaultName", r.DefaultName);
  }
}

std::vector<const TDataTypeConverter*> CheckedConverters(const TDataTypeRows& rows) {
  // The pointers are borrowed: they are valid only while the rows keep their converters.
  std::vector<const TDataTypeConverter*> list;
  for (const TDataTypeRow& r : rows)
    if (r.Checked) list.push_back(r.Converter.get());
  return list;
}
