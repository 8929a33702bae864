#pragma once
// The structure panel's docked width until the user sizes it: a share of
// the main window's client width, so a narrow window keeps room for the hex
// view, within bounds that keep the tree's columns readable.
constexpr int kStructureMinWidth = 300;
constexpr int kStructureMaxWidth = 520;

constexpr int StructurePanelDefaultWidth(int mainClientWidth) {
  int w = mainClientWidth * 30 / 100;
  if (w < kStructureMinWidth) w = kStructureMinWidth;
  if (w > kStructureMaxWidth) w = kStructureMaxWidth;
  // A very narrow window: never more than half of it.
  if (mainClientWidth > 0 && w > mainClientWidth / 2) w = mainClientWidth / 2;
  return w;
}
