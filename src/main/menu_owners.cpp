/*
 * Keeps the registered menu owners in one vector and searches it linearly by owner or item name;
 * the pointers it returns point into that vector's elements, so they hold only until the next Add
 * or Remove.
 */
#include "main/menu_owners.h"

#include <algorithm>

namespace tesma {

void MenuOwners::Add(MenuOwner owner) {
  // Runs before the move empties owner, and keeps names unique for Find. A replaced owner goes to
  // the end: a, b, then a again gives b, a.
  Remove(owner.owner);
  owners_.push_back(std::move(owner));
}

void MenuOwners::Remove(std::string_view owner) {
  std::erase_if(owners_, [&](const MenuOwner& registered) { return registered.owner == owner; });
}

const MenuOwner* MenuOwners::Find(std::string_view owner) const {
  auto it = std::find_if(owners_.begin(), owners_.end(),
                         [&](const MenuOwner& registered) { return registered.owner == owner; });
  return it == owners_.end() ? nullptr : &*it;
}

std::vector<const MenuItemSpec*> MenuOwners::AddedItems() const {
  std::vector<const MenuItemSpec*> items;
  for (const MenuOwner& owner : owners_) {
    for (const MenuItemSpec& item : owner.items) items.push_back(&item);
  }
  return items;
}

const MenuItemSpec* MenuOwners::FindAddedItem(std::string_view name) const {
  for (const MenuOwner& owner : owners_) {
    for (const MenuItemSpec& item : owner.items) {
      // If two owners add items of the same name, the earlier registration wins.
      if (name == item.name) return &item;
    }
  }
  return nullptr;
}

MenuOwners& ProgramMenuOwners() {
  // Made on first use, so that registrations in other files' static objects find it whatever the
  // order of their initialisation.
  static MenuOwners owners;
  return owners;
}

}  // namespace tesma
