// A fake property engine for fields: properties kept by (object, property,
// subscripts); a write of the text "stop" asks the run to stop.
#pragma once

#include "language/values/dynstring.h"
#include "language/vm/property_engine.h"
#include "language/vm/vm.h"

#include <map>
#include <string>
#include <tuple>

namespace qx::test {

class FakeProperties : public PropertyEngine {
public:
    using Key = std::tuple<std::uint32_t, std::uint8_t, std::uint16_t, std::uint16_t>;
    // A property not yet written reads as the 16-bit integer 0, not as an error. The read is
    // counted either way, so reads also includes those misses.
    void read(VMCONTEXTE* ctx, const FieldCell& f) override {
        ++reads;
        auto it = values.find(key(f));
        if (it == values.end()) {
            ctx->push()->set_i16(0);
            return;
        }
        // The cell's copy gives the type and any plain value. For a dynamic string it is not
        // enough: a new string is made from the text kept here, so the pushed cell does not share
        // the one given to write().
        CELLULEVM* c = ctx->push();
        *c = it->second.cell;
        if (c->type_word() == type::DynString)
            c->set_string(VAL_pChaineAlloue(ctx, it->second.text.data(), static_cast<std::uint32_t>(it->second.text.size()), true));
    }
    int write(VMCONTEXTE*, const FieldCell& f, const CELLULEVM& v) override {
        Stored s{v, {}};
        if (v.type_word() == type::DynString) {
            const char* t = v.string();
            s.text.assign(t ? t : "", VAL_nChaineLongueur(t));
            // The answer 2 comes before anything is kept, so a stopping write leaves both values
            // and last as the previous write left them.
            if (s.text == "stop")
                return 2;
        }
        values[key(f)] = s;
        last = f;
        return 0;
    }
    static Key key(const FieldCell& f) { return {f.object, f.property, f.first, f.second}; }
    struct Stored {
        CELLULEVM cell;
        std::string text;
    };
    std::map<Key, Stored> values;
    FieldCell last;
    int reads = 0;
};

} // namespace qx::test
