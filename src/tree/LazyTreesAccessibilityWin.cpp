// The program's accessibility factory: which registered provider makes a
// tree's next object, by the objects the tree holds so far.
#include "tree/LazyTreesAccessibilityWin.h"

TLTAccessibilityFactory& TLTAccessibilityFactory::GetAccessibilityFactory() {
  static TLTAccessibilityFactory factory;
  return factory;
}

TAccessiblePtr TLTAccessibilityFactory::CreateIAccessible(TLTAccessibleHost* tree) const {
  if (!tree) return {};
  return TLTAccessibilityFactoryOf::CreateIAccessible(tree, static_cast<bool>(tree->Accessible()),
                                                      tree->AccessibleItem());
}
