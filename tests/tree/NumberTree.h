#pragma once
// A string tree whose nodes carry a number as their user data: it travels
// in the tree stream (copies, drags and drops between trees) and is shown
// after a prefix. Multiple selection is on.
#include <string>

#include "tree/LazyTreesWindow.h"

class NumberTree : public TLazyStringTree {
 public:
  explicit NumberTree(TComponent* owner, std::wstring prefix = L"n") : TLazyStringTree(owner) {
    auto& t = Tree();
    t.SetNodeDataSize(4);
    t.OnSaveNode = [](TLazyTreeCore* s, PLazyNode n, TStream* st) { st->WriteBuffer(s->GetNodeData(n), 4); };
    t.OnLoadNode = [](TLazyTreeCore* s, PLazyNode n, TStream* st) { st->ReadBuffer(s->GetNodeData(n), 4); };
    // The base class may ask for texts after this class's members are gone:
    // the handler keeps its own prefix.
    t.OnGetText = [prefix](TLazyTreeCore* s, PLazyNode n, TColumnIndex, TVSTTextType type, String& text) {
      if (type == ttNormal) text = prefix + std::to_wstring(*s->GetNodeData<uint32_t>(n));
    };
    auto options = t.SelectionOptions();
    options.Include(toMultiSelect);
    t.TreeOptions().SetSelectionOptions(options);
  }
  PLazyNode Add(PLazyNode parent, uint32_t v) {
    PLazyNode n = Tree().AddChild(parent);
    Tree().ValidateNode(n, false);
    *Tree().GetNodeData<uint32_t>(n) = v;
    return n;
  }
  // "v(children),v" in document order.
  std::string Shape(PLazyNode node = nullptr) {
    std::string out;
    for (PLazyNode c = (node ? node : Tree().RootNode())->FirstChild; c; c = c->NextSibling) {
      if (!out.empty()) out += ",";
      out += std::to_string(*Tree().GetNodeData<uint32_t>(c));
      if (c->FirstChild) out += "(" + Shape(c) + ")";
    }
    return out;
  }
  void SetAuto(TLTAutoOption option, bool on) {
    auto a = Tree().AutoOptions();
    if (on)
      a.Include(option);
    else
      a.Exclude(option);
    Tree().TreeOptions().SetAutoOptions(a);
  }
};
