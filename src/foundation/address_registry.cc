#include "foundation/address_registry.h"

#include "foundation/strings.h"

namespace korvalin {

bool tAddr::SetFromStr(const std::string &text) { return StrToAddr(text, TFTNAddr{}, Addr); }

std::string tAddr::AsString() const { return AddrToStr(Addr); }

bool tAKAs::SetCurrent(tAKA *aka) {
    Current = aka;
    return aka != nullptr;
}

void tAKAs::Add(const std::string &text) {
    if (FindText(text)) return;
    auto aka = std::make_unique<tAKA>();
    aka->ID = Count() + 1;
    aka->Text = text;
    // A text that does not parse is registered all the same, with what the parse made of it;
    // the readers that care check the text before they register it.
    aka->Addr.SetFromStr(text);
    tAKA *raw = aka.get();
    ByID_.push_back(std::move(aka));
    ByText_[UpperStr(text)] = raw;
    ByAddr_[raw->Addr.Addr] = raw;
    Current = raw;
}

void tAKAs::AddAddr(const TFTNAddr &addr) { Add(AddrToStr(addr)); }

tAKA *tAKAs::AddAndGet(const std::string &text) {
    Add(text);
    return Current;
}

bool tAKAs::GetByID(int32_t id) {
    return SetCurrent(id >= 1 && id <= Count() ? ByID_[std::size_t(id) - 1].get() : nullptr);
}

bool tAKAs::FindText(const std::string &text) {
    auto found = ByText_.find(UpperStr(text));
    return SetCurrent(found == ByText_.end() ? nullptr : found->second);
}

bool tAKAs::FindAddr(const TFTNAddr &addr) {
    auto found = ByAddr_.find(addr);
    return SetCurrent(found == ByAddr_.end() ? nullptr : found->second);
}

bool tAKAs::First() { return SetCurrent(ByAddr_.empty() ? nullptr : ByAddr_.begin()->second); }

bool tAKAs::Next() {
    if (Current == nullptr) return false;
    auto following = ByAddr_.upper_bound(Current->Addr.Addr);
    return SetCurrent(following == ByAddr_.end() ? nullptr : following->second);
}

void tAKAs::PushCurrent() { Stack_.push_back(Current); }

void tAKAs::PopCurrent() {
    if (Stack_.empty()) {
        Current = nullptr;
        return;
    }
    Current = Stack_.back();
    Stack_.pop_back();
}

}  // namespace korvalin
