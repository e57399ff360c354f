/*
 * Answers from a map and asks the registry only on an id's first lookup.
 */
#include "ticker/link_address_texts.h"

#include "foundation/address_registry.h"

namespace korvalin {

const std::string &tLinkAddressTexts::Of(tAKAs &akas, int32_t id) {
    auto known = Texts.find(id);
    if (known != Texts.end()) return known->second;
    akas.PushCurrent();
    std::string text = akas.GetByID(id) ? akas.Current->Addr.AsString() : std::string();
    akas.PopCurrent();
    // An unknown id is stored as empty text too, so it stays empty even if registered later.
    return Texts.emplace(id, std::move(text)).first->second;
}

}  // namespace korvalin
