// The tree stream of 1,000,000 nodes with captions and four bytes of user
// data each (1,000 parents of 999 children): saving and loading in MB/s,
// beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "rtl/Classes.h"
#include "tree/LazyTreesStringTree.h"

namespace {

constexpr uint32_t Parents = 1000, ChildrenEach = 999;

// A string tree whose captions are made from the node's index and whose user
// data is a number; loading counts what it reads instead of keeping it.
class TBenchTree : public TLazyStringTreeCore {
 public:
  TBenchTree() {
    SetNodeDataSize(4);
    OnGetText = [](TLazyTreeCore*, PLazyNode node, TColumnIndex, TVSTTextType type, String& text) {
      if (type == ttNormal) text = L"Node " + std::to_wstring(node->Index);
    };
    OnNewText = [this](TLazyTreeCore*, PLazyNode, TColumnIndex, const String& text) { loadedChars += text.size(); };
    OnSaveNode = [](TLazyTreeCore* t, PLazyNode node, TStream* s) { s->WriteBuffer(t->GetNodeData(node), 4); };
    OnLoadNode = [](TLazyTreeCore* t, PLazyNode node, TStream* s) { s->ReadBuffer(t->GetNodeData(node), 4); };
  }
  ~TBenchTree() override { BeforeDestruction(); }
  void Fill() {
    BeginUpdate();
    for (uint32_t p = 0; p < Parents; ++p) {
      PLazyNode parent = AddChild(nullptr);
      *GetNodeData<uint32_t>(parent) = p;
      for (uint32_t c = 0; c < ChildrenEach; ++c) *GetNodeData<uint32_t>(AddChild(parent)) = c;
    }
    EndUpdate();
  }
  size_t loadedChars = 0;
};

// The saved tree, made once.
TMemoryStream& Saved() {
  static TMemoryStream* bytes = [] {
    auto* s = new TMemoryStream;
    TBenchTree tree;
    tree.Fill();
    tree.SaveToStream(s);
    return s;
  }();
  return *bytes;
}

void BM_SaveToStream(benchmark::State& state) {
  TBenchTree tree;
  tree.Fill();
  int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream out;
    tree.SaveToStream(&out);
    bytes = out.GetSize();
    benchmark::DoNotOptimize(out.Memory());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["nodes"] = static_cast<double>(tree.TotalCount());
  state.counters["bytes_per_node"] = static_cast<double>(bytes) / (Parents * (ChildrenEach + 1));
}
BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadFromStream(benchmark::State& state) {
  TMemoryStream& in = Saved();
  size_t nodes = 0;
  for (auto _ : state) {
    TBenchTree tree;
    in.SetPosition(0);
    tree.LoadFromStream(&in);
    nodes = tree.TotalCount();
    state.PauseTiming();  // freeing the nodes is not loading
    tree.Clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * in.GetSize());
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_LoadFromStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemcpyOfTheStream(benchmark::State& state) {
  TMemoryStream& in = Saved();
  std::vector<uint8_t> copy(static_cast<size_t>(in.GetSize()));
  for (auto _ : state) {
    std::memcpy(copy.data(), in.Memory(), copy.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * in.GetSize());
}
BENCHMARK(BM_MemcpyOfTheStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
