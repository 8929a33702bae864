/*
 * Keeps one process-wide pointer that it never frees, so the setter's caller manages the object's
 * lifetime.
 */
#include "hexedit/MainWindowServices.h"

namespace {
TMainWindowServices* g_services = nullptr;
}

TMainWindowServices* MainWindowServices() { return g_services; }

TMainWindowServices& MainWindowHost() {
  KOV_ASSERT(g_services != nullptr);
  return *g_services;
}
void SetMainWindowServices(TMainWindowServices* services) { g_services = services; }
