/*
 * Builds the table that turns the index of an export or import command into a class. Its entries
 * hold plain function pointers made from templates, so creating an object or asking for its filter
 * needs no switch over types.
 */
#include "tools/XmHexExporter.h"
#include "tools/XmHexImporter.h"

namespace {
template <typename T>
String FilterOf() {
  T t;
  return t.GetFilter();
}
template <typename T>
TXmCustomHexExporter* NewExporter() {
  return new T;
}
template <typename T>
TXmCustomHexImporter* NewImporter() {
  return new T;
}
template <typename T>
constexpr TExportImportClass Exporter() {
  return {&FilterOf<T>, &NewExporter<T>, nullptr};
}
template <typename T>
constexpr TExportImportClass Importer() {
  return {&FilterOf<T>, nullptr, &NewImporter<T>};
}
}  // namespace

// The order is what ExportClassIndex counts on: records tag 4 gives index 13, the 16-bit Intel HEX
// exporter. The pointer for the direction a class lacks is null.
const TExportImportClass ExportImportClasses[19] = {
    Exporter<TXmPascalExporter>(),        Exporter<TXmCExporter>(),
    Exporter<TXmCSharpExporter>(),        Exporter<TXmJavaExporter>(),
    Exporter<TXmVBNETExporter>(),         Exporter<TXmPureBasicExporter>(),
    Exporter<TXmSimpleTextExporter>(),    Exporter<TXmHTMLExporter>(),
    Exporter<TXmRTFExporter>(),           Exporter<TXmTeXExporter>(),
    Exporter<TXmS19RecordsExporter>(),    Exporter<TXmS28RecordsExporter>(),
    Exporter<TXmS37RecordsExporter>(),    Exporter<TXm16BitIntelHexExporter>(),
    Exporter<TXm20BitIntelHexExporter>(), Exporter<TXm32BitIntelHexExporter>(),
    Importer<TXmSRecordsImporter>(),      Importer<TXmIntelHexImporter>(),
    Importer<TXmETLExtendedImporter>(),
};
