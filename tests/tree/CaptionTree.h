#pragma once
// A string tree whose nodes carry a number as their user data and a caption
// of their own; both travel in the tree stream, so nodes pasted into another
// tree (of this process or another) can be compared with the originals.
#include <map>
#include <memory>
#include <string>

#include "tree/LazyTreesWindow.h"

class CaptionTree : public TLazyStringTree {
 public:
  explicit CaptionTree(TComponent* owner) : TLazyStringTree(owner) {
    auto& t = Tree();
    t.SetNodeDataSize(4);
    t.OnSaveNode = [](TLazyTreeCore* s, PLazyNode n, TStream* st) { st->WriteBuffer(s->GetNodeData(n), 4); };
    t.OnLoadNode = [](TLazyTreeCore* s, PLazyNode n, TStream* st) { st->ReadBuffer(s->GetNodeData(n), 4); };
    // The base class frees the nodes (and may render the clipboard) after
    // this class's members are gone: the handlers share the captions.
    t.OnGetText = [c = captions_](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType type, String& text) {
      if (type != ttNormal) return;
      auto it = c->find(n);
      if (it != c->end()) text = it->second;
    };
    t.OnNewText = [c = captions_](TLazyTreeCore*, PLazyNode n, TColumnIndex, const String& text) { (*c)[n] = text; };
    t.OnFreeNode = [c = captions_](TLazyTreeCore*, PLazyNode n) { c->erase(n); };
    auto options = t.SelectionOptions();
    options.Include(toMultiSelect);
    t.TreeOptions().SetSelectionOptions(options);
    ClipboardFormats().Assign({L"Virtual Tree Data", L"Unicode text"});
  }
  PLazyNode Add(PLazyNode parent, uint32_t value, const String& caption) {
    PLazyNode n = Tree().AddChild(parent);
    Tree().ValidateNode(n, false);
    *Tree().GetNodeData<uint32_t>(n) = value;
    (*captions_)[n] = caption;
    return n;
  }
  // "value caption" of every node, children in parentheses.
  String Shape(PLazyNode node = nullptr) {
    String out;
    for (PLazyNode c = (node ? node : Tree().RootNode())->FirstChild; c; c = c->NextSibling) {
      if (!out.empty()) out += L",";
      out += std::to_wstring(*Tree().GetNodeData<uint32_t>(c)) + L" " + Tree().GetText(c, Header().MainColumn());
      if (c->FirstChild) out += L"(" + Shape(c) + L")";
    }
    return out;
  }

 private:
  std::shared_ptr<std::map<PLazyNode, String>> captions_ = std::make_shared<std::map<PLazyNode, String>>();
};
