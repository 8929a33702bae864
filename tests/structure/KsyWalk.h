#pragma once
// Reads every field of a parse (each struct whole, every array element,
// every instance) and hands each one to a visitor with its path from the
// root; what fails is visited with its error. Shared by the dump tool of the
// differential test, the fuzz target and the benchmark.
#include <functional>
#include <string>

#include "structure/KsyInterpreter.h"

struct TKsyWalkItem {
  const TKsyField* Field;
  std::string Path;  // names as the description writes them, "a.b[2].c"
};

inline void KsyWalkStruct(TKsyStruct& s, const std::string& prefix,
                          const std::function<void(const TKsyWalkItem&)>& visit, int depth = 0);

inline void KsyWalkField(TKsyField& f, const std::string& path,
                         const std::function<void(const TKsyWalkItem&)>& visit, int depth) {
  if (f.Value.Kind == TKsyValue::Array) {
    try {
      f.Value.ArrayRef->ParseAll();
    } catch (const EKsyParseError&) {
    }
  }
  visit({&f, path});
  if (f.Value.Kind == TKsyValue::Struct && f.Value.StructRef) {
    KsyWalkStruct(*f.Value.StructRef, path + ".", visit, depth + 1);
  } else if (f.Value.Kind == TKsyValue::Array && f.Value.ArrayRef) {
    auto& items = f.Value.ArrayRef->Items;
    for (size_t i = 0; i < items.size(); ++i)
      KsyWalkField(*items[i], path + "[" + std::to_string(i) + "]", visit, depth + 1);
  }
}

inline void KsyWalkStruct(TKsyStruct& s, const std::string& prefix,
                          const std::function<void(const TKsyWalkItem&)>& visit, int depth) {
  try {
    s.ParseSeq(true);
  } catch (const EKsyParseError&) {
  }
  // The seq vector does not change below: nothing here reads more seq fields.
  for (size_t i = 0; i < s.SeqFields().size(); ++i) {
    TKsyField& f = *s.SeqFields()[i];
    if (f.Present) KsyWalkField(f, prefix + f.Name, visit, depth);
  }
  for (size_t i = 0; i < s.Type->Instances.size(); ++i) {
    TKsyField* f = nullptr;
    try {
      f = s.Instance(i);
    } catch (const EKsyParseError&) {
      f = s.InstanceIfEvaluated(i);
    }
    if (f && f->Present) KsyWalkField(*f, prefix + f->Name, visit, depth);
  }
}
