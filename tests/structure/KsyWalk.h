#pragma once
// Reads every field of a parse (each struct whole, every array element,
// every instance) and hands each one to a visitor with its path from the
// root; what fails is visited with its error. Shared by the dump tool of the
// differential test, the fuzz target and the benchmark.
//
// Instances may point anywhere, so data can lead a walk round in a circle
// (a directory's entry for itself or for its parent), down without end, or
// to the same structs along ever more paths (each node pointing to two
// earlier ones doubles the paths at every level). The walk does not go into
// a struct that lies where one of the structs it is inside lies (the same
// type over the same bytes), nor deeper than a bound, and it ends after a
// fixed number of fields, whatever the file's size, reading no array
// further than it can still visit: its work and the parse it leaves behind
// are bounded. The last field visited has a note that says which.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "structure/KsyInterpreter.h"

struct TKsyWalkItem {
  const TKsyField* Field;
  std::string Path;  // names as the description writes them, "a.b[2].c"
  std::string Note;  // why the walk does not go into the field's value; empty when it does
};

struct TKsyWalkOptions {
  int MaxDepth = 200;  // structs and arrays inside each other
  // Fields visited in all, whatever the file's size: the walk's work and
  // the parse it leaves stay bounded. A larger file is walked as far as that.
  int64_t MaxFields = 100'000;
  // Instances left out, not even evaluated (the benchmark's symbol table).
  std::function<bool(const TKsyAttr& instance)> SkipInstance;
};

class TKsyWalker {
 public:
  TKsyWalker(std::function<void(const TKsyWalkItem&)> visit, TKsyWalkOptions options)
      : visit_(std::move(visit)), options_(std::move(options)) {}

  void Root(TKsyStruct& root) {
    places_.push_back({PlaceOf(root), ""});
    Struct(root, "", 0);
    places_.pop_back();
  }

 private:
  void Struct(TKsyStruct& s, const std::string& prefix, int depth) {
    try {
      // A trailing array is read as far as it is walked (Field).
      s.ParseSeq(false);
    } catch (const EKsyParseError&) {
    }
    // The seq vector does not change below: nothing here reads more seq fields.
    for (size_t i = 0; i < s.SeqFields().size() && !ended_; ++i) {
      TKsyField& f = *s.SeqFields()[i];
      if (f.Present) Field(f, prefix + f.Name, depth);
    }
    for (size_t i = 0; i < s.Type->Instances.size() && !ended_; ++i) {
      if (options_.SkipInstance && options_.SkipInstance(s.Type->Instances[i])) continue;
      TKsyField* f = nullptr;
      try {
        f = s.Instance(i);
      } catch (const EKsyParseError&) {
        f = s.InstanceIfEvaluated(i);
      }
      if (f && f->Present) Field(*f, prefix + f->Name, depth);
    }
  }

  // A struct's type, its parameters and its bytes: its stream's window in
  // the source and its start there.
  struct TPlace {
    const TKsyType* Type = nullptr;
    const std::vector<TKsyValue>* Params = nullptr;
    const TKsyByteSource* Source = nullptr;
    int64_t Window = 0, WindowSize = 0, Start = 0;
    bool operator==(const TPlace& o) const {
      if (Type != o.Type || Source != o.Source || Window != o.Window || WindowSize != o.WindowSize ||
          Start != o.Start || !Params != !o.Params)
        return false;
      return !Params || std::equal(Params->begin(), Params->end(), o.Params->begin(), o.Params->end(), SameParam);
    }
  };
  // A recursive type's parameters tell its levels apart (node(depth - 1)).
  static bool SameParam(const TKsyValue& a, const TKsyValue& b) {
    if (a.Kind != b.Kind || a.IntVal != b.IntVal || a.Text != b.Text || a.StructRef != b.StructRef ||
        a.ArrayRef != b.ArrayRef || a.LazyStart != b.LazyStart || a.LazyLength != b.LazyLength)
      return false;
    return a.Kind != TKsyValue::Float || a.FloatVal == b.FloatVal;
  }
  struct TOpen {
    TPlace Place;
    std::string Path;
  };

  static TPlace PlaceOf(const TKsyStruct& s) {
    return {s.Type, &s.Params, s.Io ? s.Io->Source().get() : nullptr, s.Io ? s.Io->SourceStart() : 0,
            s.Io ? s.Io->Size() : 0, s.Start};
  }

  void Field(TKsyField& f, const std::string& path, int depth) {
    if (f.IsArray()) {
      try {
        // The elements the walk may still visit, and no more.
        f.Value.ArrayRef->ParseUpTo(static_cast<size_t>(std::max<int64_t>(0, options_.MaxFields - visited_)));
      } catch (const EKsyParseError&) {
      }
    }
    const bool nested = (f.IsStruct() && f.Value.StructRef) || (f.IsArray() && f.Value.ArrayRef);
    std::string note;
    TPlace place;
    if (++visited_ >= options_.MaxFields) {
      note = "the walk ends here: " + std::to_string(visited_) + " fields visited";
      ended_ = true;
    } else if (nested && depth >= options_.MaxDepth) {
      note = "the walk stops here: nested deeper than " + std::to_string(options_.MaxDepth);
    } else if (f.IsStruct() && f.Value.StructRef) {
      place = PlaceOf(*f.Value.StructRef);
      auto same = std::find_if(places_.begin(), places_.end(), [&](const TOpen& o) { return o.Place == place; });
      if (same != places_.end())
        note = "the walk stops here: the same struct over the same bytes as " +
               (same->Path.empty() ? std::string("the root") : same->Path);
    }
    visit_({&f, path, note});
    if (!note.empty()) return;
    if (f.IsStruct() && f.Value.StructRef) {
      places_.push_back({place, path});
      Struct(*f.Value.StructRef, path + ".", depth + 1);
      places_.pop_back();
    } else if (f.IsArray() && f.Value.ArrayRef) {
      auto& items = f.Value.ArrayRef->Items;
      for (size_t i = 0; i < items.size() && !ended_; ++i)
        Field(*items[i], path + "[" + std::to_string(i) + "]", depth + 1);
    }
  }

  std::function<void(const TKsyWalkItem&)> visit_;
  TKsyWalkOptions options_;
  std::vector<TOpen> places_;  // the structs the walk is inside, the root first
  int64_t visited_ = 0;
  bool ended_ = false;  // MaxFields reached: nothing more is visited
};

inline void KsyWalkStruct(TKsyStruct& root, const std::function<void(const TKsyWalkItem&)>& visit,
                          TKsyWalkOptions options = {}) {
  TKsyWalker(visit, std::move(options)).Root(root);
}
