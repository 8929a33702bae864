/*
 * Computes sizes, borders, hit codes and split layouts for dockable panels from plain numbers,
 * without keeping any state between calls. The split functions work on a caller's vector of items,
 * changing sizes and positions in place. Items have to go through DPClampSplitItem first, because
 * the later steps rely on each size lying between its minimum and maximum. DPSpreadSplitItems then
 * fits a row to a length, while DPDragSplit moves one line inside it, and both finish by
 * recomputing the positions.
 */
#include "themes/TBTDkPanelsRules.h"

#include <algorithm>
#include <cassert>
#include <cmath>

int DPMinClientSize(int Value) { return std::max(Value, kDPMinClientSize); }

int DPDockedSize(int Value, int MinClient) { return std::max(Value, MinClient); }

int DPFloatingSize(int Value, bool Docked, int MinClient) {
  Value = std::max(Value, 0);
  return Docked ? Value : std::max(Value, MinClient);
}

bool DPStoredSizeUsable(int Value) { return Value >= 0 && Value <= 32767; }

bool DPVertCaption(TDPCaptionRotation Rotation, TDPDockSide Side) {
  if (Side == dpsNone || Rotation == dpcrAlwaysHorz) return false;
  if (Rotation == dpcrAlwaysVert) return true;
  // In automatic mode a panel at the top or bottom, usually wide and low, gets the caption along
  // its left edge; at the left or right it gets it on top.
  return DPHorizontalSide(Side);
}

TDPSize DPDockedBorder(TDPDockSide Side, bool ShowCaption, bool VertCaption, int C) {
  if (Side == dpsNone) return {};
  if (!ShowCaption) return {4, 4};
  // The 4 is two pixels for each of the two opposite edges, the same inset that DPDockedHitTest
  // uses. With C = 16 a vertical caption gives {20, 4} and a horizontal one {4, 20}.
  return VertCaption ? TDPSize{C + 4, 4} : TDPSize{4, C + 4};
}

void DPConstrain(int MinClientWidth, int MinClientHeight, int MaxClientWidth, int MaxClientHeight, TDPSize Border,
                 TDPLimits& Limits) {
  if (MinClientWidth > 0) Limits.MinWidth = MinClientWidth + Border.X;
  if (MinClientHeight > 0) Limits.MinHeight = MinClientHeight + Border.Y;
  if (MaxClientWidth > 0) Limits.MaxWidth = MaxClientWidth + Border.X;
  if (MaxClientHeight > 0) Limits.MaxHeight = MaxClientHeight + Border.Y;
}

int DPDockedHitTest(const TDPHitInput& In, int X, int Y) {
  // The resize edge is the one facing away from the dock side, and it is tested first, so it wins
  // over a split line or the caption where they meet at a corner.
  if (In.Resizable) {
    switch (In.Side) {
      case dpsTop:
        if (Y >= In.Bottom - 2) return 15;  // HTBOTTOM
        break;
      case dpsBottom:
        if (Y <= In.Top + 2) return 12;  // HTTOP
        break;
      case dpsLeft:
        if (X >= In.Right - 2) return 11;  // HTRIGHT
        break;
      case dpsRight:
        if (X <= In.Left + 2) return 10;  // HTLEFT
        break;
      case dpsNone:
        break;
    }
  }
  if (In.SplitEdges[dpeRight] && X >= In.Right - 2) return kDPHitSplitRight;
  if (In.SplitEdges[dpeBottom] && Y >= In.Bottom - 2) return kDPHitSplitBottom;
  if (In.SplitEdges[dpeLeft] && X <= In.Left + 2) return kDPHitSplitLeft;
  if (In.SplitEdges[dpeTop] && Y <= In.Top + 2) return kDPHitSplitTop;
  const int l = In.Left + 2, t = In.Top + 2, r = In.Right - 2, b = In.Bottom - 2;
  if (!In.ShowCaption || X < l || X >= r || Y < t || Y >= b) return 0;
  // Without a close button k is 0 and neither test below can succeed, as points at or past r and b
  // have already returned. With C = 16, a horizontal caption and r = 198, the button takes X from
  // 178 to 197.
  const int k = !In.CloseButton ? 0 : In.VertCaption ? In.C - 4 : In.C + 4;
  if (In.VertCaption) {
    if (Y >= b - k && X < l + k) return kDPHitClose;
  } else if (X >= r - k && Y < t + k) {
    return kDPHitClose;
  }
  return kDPHitCaption;
}

TDPRect DPCloseButtonRect(bool VertCaption, bool LeftRight, int ClientWidth, int ClientHeight, int C) {
  const int side = C - 1;
  if (!VertCaption || LeftRight) {
    // With C = 16 and a client width of 100 the rectangle runs from 87 to 102, two pixels past the
    // client width, which makes up for the left border.
    const int left = ClientWidth - C + 3;
    return {left, 2, left + side, 2 + side};
  }
  const int top = ClientHeight - C + 3;
  return {2, top, 2 + side, top + side};
}

int DPDockedSizingLimit(int NewSize, int ParentClient, int CurrentSize, int Border, int MinClient, int MaxClient) {
  // 64 bits: a damaged size must not overflow on the way.
  const long long limit = static_cast<long long>(ParentClient) + CurrentSize - 32;
  long long size = std::min<long long>(NewSize, limit);
  long long client = size - Border;
  // The minimum is applied after the limit from the form, so it wins on a small form. With parent
  // 300, current size 200 and border 4, a request for 600 is cut to 468, client 464; a maximum of
  // 400 then gives 404.
  if (client < MinClient)
    client = MinClient;
  else if (MaxClient > MinClient && client > MaxClient)
    client = MaxClient;
  return static_cast<int>(std::clamp<long long>(Border + client, -2147483647LL, 2147483647LL));
}

// ---------------------------------------------------------------------------

void DPClampSplitItem(TDPSplitItem& Item, int Total) {
  // The range must be in order before std::clamp, whose behaviour is undefined when the low bound
  // exceeds the high one.
  if (Item.Max < Item.Min) {
    Item.Max = Total;
    if (Item.Max < Item.Min) Item.Max = Item.Min;
  }
  Item.Size = std::clamp(Item.Size, Item.Min, Item.Max);
}

void DPSplitPositions(std::vector<TDPSplitItem>& Items) {
  int pos = 0;
  for (TDPSplitItem& it : Items) {
    it.Pos = pos;
    pos += it.Size;
  }
}

void DPSpreadSplitItems(std::vector<TDPSplitItem>& Items, int Total) {
  long long cur = 0, minSum = 0, maxSum = 0;
  for (const TDPSplitItem& it : Items) {
    cur += it.Size;
    minSum += it.Min;
    maxSum += it.Max;
  }
  if (cur != Total && !Items.empty()) {
    if (minSum >= Total) {
      for (TDPSplitItem& it : Items) it.Size = it.Min;
    } else if (maxSum <= Total) {
      for (TDPSplitItem& it : Items) it.Size = it.Max;
    } else {
      const bool grow = cur < Total;
      // Only items with room in the needed direction take part. Sizes 50, 50, 50 with maxima 60,
      // 500, 500 and Total 300 first become 60, 100, 100; the second pass splits the missing 40
      // into 60, 120, 120.
      for (TDPSplitItem& it : Items) it.Flexible = grow ? it.Size < it.Max : it.Size > it.Min;
      // Every pass either reaches Total or takes one item out at its limit.
      for (size_t pass = 0; pass <= Items.size() && cur != Total; ++pass) {
        const long long extra = Total - cur;
        int count = 0;
        for (const TDPSplitItem& it : Items) count += it.Flexible ? 1 : 0;
        assert(count > 0);
        if (count == 0) break;
        const double share = static_cast<double>(extra) / count;
        double a = 0;
        long long previous = 0;
        for (TDPSplitItem& it : Items) {
          if (!it.Flexible) continue;
          a += share;
          // Rounding the running sum instead of each share keeps the total exact: 5 pixels over
          // two items give 2 and then 3.
          const long long rounded = std::llrint(a);  // halves to even
          it.Size += static_cast<int>(rounded - previous);
          previous = rounded;
          if (it.Size >= it.Max && grow) {
            it.Size = it.Max;
            it.Flexible = false;
          } else if (it.Size <= it.Min && !grow) {
            it.Size = it.Min;
            it.Flexible = false;
          }
        }
        // Clamping can only take back part of what was handed out, so the sum does not cross Total
        // and the direction in grow stays right for the next pass.
        cur = 0;
        for (const TDPSplitItem& it : Items) cur += it.Size;
      }
    }
  }
  DPSplitPositions(Items);
}

namespace {

// Item From changes by Delta, clamped; the excess passes on in Step
// direction. Returns what is left past the last item.
int PassOn(std::vector<TDPSplitItem>& Items, int From, int Step, int Delta) {
  for (int i = From; Delta != 0 && i >= 0 && i < static_cast<int>(Items.size()); i += Step) {
    TDPSplitItem& it = Items[static_cast<size_t>(i)];
    const long long want = static_cast<long long>(it.Size) + Delta;
    const int clamped = static_cast<int>(std::clamp<long long>(want, it.Min, it.Max));
    // What the item could not take goes to the next one: size 50 with minimum 36 and Delta -30
    // stops at 36 and passes on -16.
    Delta = static_cast<int>(want - clamped);
    it.Size = clamped;
  }
  return Delta;
}

}  // namespace

int DPDragSplit(std::vector<TDPSplitItem>& Items, const std::vector<int>& StartSizes, int K, int D) {
  const auto restart = [&] {
    for (size_t i = 0; i < Items.size(); ++i) Items[i].Size = StartSizes[i];
  };
  if (K < 0 || K + 1 >= static_cast<int>(Items.size()) || D == 0) {
    restart();
    DPSplitPositions(Items);
    return 0;
  }
  restart();
  D -= PassOn(Items, K, -1, D);
  // What the items after the line could not give (its sign that of D).
  const int left = -PassOn(Items, K + 1, +1, -D);
  // The items up to K have already taken more than the others can give, so both sides are redone
  // with the shorter distance. Two items of 100 with limits 40 to 300 and D = 80 leave 20 over;
  // the second run uses 60 and ends at 160 and 40, keeping the sum at 200.
  if (left != 0) {
    D -= left;
    restart();
    PassOn(Items, K, -1, D);
    PassOn(Items, K + 1, +1, -D);
  }
  DPSplitPositions(Items);
  return D;
}
