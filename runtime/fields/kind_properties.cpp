// Property handlers of static texts, edits, buttons, images and scroll bars
// (kind_properties.h).

#include "fields/kind_properties.h"

#include "fields/caption_setters.h"
#include "fields/display_formats.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/field_text.h"
#include "fields/pending.h"
#include "drawing/images.h"
#include "drawing/pending.h"
#include "foundation/system_utils.h"
#include "language/identity_texts.h"
#include "language/registry/call_frame.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/scrollbar.h"
#include "win/user.h"
#include "win/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

constexpr int kTailleValeur = 261; // an image name, a caption, a number

// The field's value read as text; `ok` tells whether it could be read.
std::string value_of(CHAMPOBJET* f, bool* ok, int index = -1) {
    int size = kTailleValeur;
    if (f->type == genre_champ::Saisie && f->handle)
        size = static_cast<int>(win::SendMessageA(f->handle, win::WM_GETTEXTLENGTH, 0, 0)) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(size < kTailleValeur ? kTailleValeur : size), 0);
    *ok = CHAMP_bGetValeur(f, buffer.data(), static_cast<int>(buffer.size()), index) != 0;
    return *ok ? std::string(buffer.data()) : std::string();
}

// Codes 2 and 3 of the kinds whose value is a text: 2 as the call's result
// (empty when it cannot be read), 3 into the buffer.
std::int16_t read_text(CHAMPOBJET* f, REQPROPRIETE* r) {
    bool ok = false;
    const std::string text = value_of(f, &ok);
    if (r->code == requete::Lit) PROP_RetourneValeur(r, text.c_str());
    else PROP_vCopieDansBuffer(r, text.c_str());
    return reponse_prop::Servi;
}

// The size of a picture given by name (0: a name) or as a block of bytes.
std::int32_t image_size(std::uint32_t length) {
    return length ? static_cast<std::int32_t>(length) : -1;
}

// A button's or image's picture by name, falling back to the name its
// description gave, then to none.
win::BOOL assign_picture(CHAMPOBJET* f, const char* name, std::uint32_t length) {
    auto assign = [f](const char* n, std::uint32_t l) {
        return f->type == genre_champ::Image ? IMAGE_bAffecteChamp(f, n, -1, image_size(l))
                                             : CHAMP_bAffecteImageBouton(f, n, l);
    };
    if (assign(name, length)) return win::TRUE;
    const std::size_t at = f->type == genre_champ::Bouton ? descbouton::Texte : descimage::Texte;
    const std::string initial = CHAMP_pszTexteDescripteur(f, at) ? CHAMP_pszTexteDescripteur(f, at) : "";
    if (!initial.empty() && assign(initial.c_str(), 0)) return win::TRUE;
    return assign("", 0);
}

// Codes 1, 5, 6 and 7 of buttons and images.
std::int16_t write_picture(CHAMPOBJET* f, REQPROPRIETE* r) {
    if (!r->buffer) return reponse_prop::Servi;
    if (r->code == requete::Ecrit && (r->mode & mode_prop::BlocBinaire)) {
        assign_picture(f, r->buffer, r->block_length);
        return reponse_prop::Servi;
    }
    PROP_vRetireBlancs(r->buffer);
    assign_picture(f, r->buffer, 0);
    return reponse_prop::Servi;
}

} // namespace

std::int16_t PROP_nLitNombre(CHAMPOBJET* f, REQPROPRIETE* r, int index) {
    bool ok = false;
    const std::string text = value_of(f, &ok, index);
    const long n = ok ? std::strtol(text.c_str(), nullptr, 10) : -1;
    if (r->code == requete::Lit) {
        PROP_RetourneEntier(r, static_cast<std::int16_t>(n));
    } else {
        char digits[24];
        std::snprintf(digits, sizeof digits, "%ld", n);
        PROP_vCopieDansBuffer(r, digits);
    }
    return reponse_prop::Servi;
}

// Without an OLE layer no button or OLE field loads an object: a button
// sets its caption, an image button shows the image of that name.
win::BOOL CHAMP_bAffecteImageBouton(CHAMPOBJET* f, const char* name, std::uint32_t length) {
    if (!f) return win::FALSE;
    switch (f->type) {
    case genre_champ::Bouton: return CHAMP_bSetLibelleListe(f, name ? name : "");
    case genre_champ::BoutonImage: return IMAGE_bAffecteChamp(f, name, -1, image_size(length));
    default: return win::FALSE;
    }
}

std::int16_t PROP_nEcritValeur(CHAMPOBJET* f, REQPROPRIETE* r, const char* text,
                               std::int16_t (*handler)(CHAMPOBJET*, REQPROPRIETE*, win::BOOL), win::BOOL no_frame) {
    std::string copy = text ? text : "";
    const std::int16_t code = r->code;
    char* buffer = r->buffer;
    r->code = requete::Ecrit;
    r->buffer = copy.data();
    const std::int16_t answer = handler(f, r, no_frame);
    r->code = code;
    r->buffer = buffer;
    return answer;
}

std::int16_t PROP_nTraiteLibelle(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    if (PROP_bEcriture(r->code)) {
        if (r->buffer) CHAMP_bSetLibelleSaisie(f, r->buffer);
        return reponse_prop::Servi;
    }
    switch (r->code) {
    case requete::Lit:
    case requete::LitTexte: return read_text(f, r);
    case requete::Etat: {
        // The static's rectangle is drawn anew in its window, unless the
        // request had nothing to change.
        const bool change = r->mode != r->current_state || f->owner;
        const std::int16_t answer = PROP_nTraiteGenerique(f, r, no_frame);
        if (change) UTIL_vInvalideDansParent(f->main_window ? f->main_window : f->handle);
        return answer;
    }
    case requete::Raz: return PROP_nEcritValeur(f, r, CHAMP_pszGetTexteAssocie(f), PROP_nTraiteLibelle, no_frame);
    default: return PROP_nTraiteGenerique(f, r, no_frame);
    }
}

// Edits show their values through the display format of their display
// type and give them back in their stored form (display_formats.h).
std::int16_t PROP_nTraiteSaisie(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    if (PROP_bEcriture(r->code)) {
        if (!r->buffer) return reponse_prop::Servi;
        PROP_vRetireBlancs(r->buffer);
        CHAMP_bSetTexte(f, PROP_pszFormateColonne(f, r->buffer, 1).c_str());
        return reponse_prop::Servi;
    }
    switch (r->code) {
    case requete::LitAffiche: return read_text(f, r);
    case requete::Lit:
    case requete::LitTexte: {
        bool ok = false;
        std::string text = value_of(f, &ok);
        // An empty text of a numeric type is a number too.
        bool number = false;
        PROP_ConvertitColonne(f, text, &number);
        if (r->code == requete::LitTexte) {
            PROP_vCopieDansBuffer(r, text.c_str());
        } else if (ok && number) {
            PROP_RetourneValeurTypee(r, text.c_str(), PROP_nTypeValeur(f));
        } else {
            PROP_RetourneValeur(r, text.c_str());
        }
        return reponse_prop::Servi;
    }
    case requete::Formate1:
    case requete::Formate2: {
        if (!PROP_bColonneFormatee(f)) return reponse_prop::Servi;
        bool ok = false, number = false;
        std::string text = value_of(f, &ok);
        if (!ok) return reponse_prop::Servi;
        PROP_ConvertitColonne(f, text, &number);
        PROP_vRetireBlancs(text.data());
        const std::string shown =
            PROP_pszFormateColonne(f, text.c_str(), r->code == requete::Formate1 ? 1 : 2);
        CHAMP_bSetTexte(f, shown.c_str());
        return reponse_prop::Servi;
    }
    case requete::Etat:
        // A display-only edit keeps its control enabled, for its selection and
        // scrolling.
        r->flags |= drapeau_prop::GardeActif;
        return PROP_nTraiteGenerique(f, r, no_frame);
    case requete::Raz: {
        const std::uint16_t type = f->display_type;
        const bool number = type == affichage::Numerique || type == affichage::Monetaire;
        return PROP_nEcritValeur(f, r, number ? "0" : "", PROP_nTraiteSaisie, no_frame);
    }
    default: return PROP_nTraiteGenerique(f, r, no_frame);
    }
}

std::int16_t PROP_nTraiteBouton(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    if (PROP_bEcriture(r->code)) return write_picture(f, r);
    switch (r->code) {
    case requete::Lit:
    case requete::LitTexte: return read_text(f, r);
    case requete::Etat:
        if (f->type == genre_champ::BoutonImage)
            if (IMAGEDESC* image = CHAMP_pGetZoneImage(f))
                IMAGE_bSetOption100(image, (r->mode & etat_champ::Grise) ? win::TRUE : win::FALSE);
        return PROP_nTraiteGenerique(f, r, no_frame);
    // Code 51 reads the file of an image button holding an OLE object; there
    // is no OLE layer here, so no button holds one and the code goes on to
    // the generic handler.
    case requete::Masque:
    case requete::Raz:
        if (f->type == genre_champ::Bouton) return reponse_prop::Servi;
        return PROP_nEcritValeur(f, r, CHAMP_pszTexteDescripteur(f, descimage::Texte), PROP_nTraiteBouton,
                                 no_frame);
    default: return PROP_nTraiteGenerique(f, r, no_frame);
    }
}

std::int16_t PROP_nTraiteImage(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    if (PROP_bEcriture(r->code)) return write_picture(f, r);
    switch (r->code) {
    case requete::Lit:
    case requete::LitTexte: return read_text(f, r);
    case requete::Etat:
        if (IMAGEDESC* image = CHAMP_pGetZoneImage(f)) {
            IMAGE_bSetOption100(image, (r->mode & etat_champ::Grise) ? win::TRUE : win::FALSE);
            // An image shown again is drawn anew.
            if ((r->current_state & etat_champ::Invisible) && f->main_window)
                if (win::HWND parent = win::GetParent(f->main_window)) {
                    win::RECT box{f->x, f->y, f->x + f->width, f->y + f->height};
                    win::InvalidateRect(parent, &box, win::FALSE);
                }
        }
        return PROP_nTraiteGenerique(f, r, no_frame);
    case requete::Masque:
        return PROP_nEcritValeur(f, r, CHAMP_pszTexteDescripteur(f, descimage::Texte), PROP_nTraiteImage, no_frame);
    default: return PROP_nTraiteGenerique(f, r, no_frame);
    }
}

std::int16_t PROP_nTraiteAscenseur(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    if (PROP_bEcriture(r->code)) {
        if (!r->buffer || !f->handle) return reponse_prop::Servi;
        const int n = static_cast<int>(std::strtol(r->buffer, nullptr, 10));
        if (n == win::GetScrollPos(f->handle, win::SB_CTL)) return reponse_prop::Servi;
        // The window's own scroll handling runs as for the user, without
        // taking the write for a change of the user's.
        const win::BOOL modifiable = CHAMP_bSetModifiable(f, win::FALSE);
        const win::HWND parent = win::GetParent(f->handle);
        win::SendMessageA(parent, win::WM_HSCROLL,
                          static_cast<win::WPARAM>(win::SB_THUMBPOSITION | (static_cast<std::uint32_t>(n & 0xFFFF) << 16)),
                          static_cast<win::LPARAM>(f->handle));
        CHAMP_bSetModifiable(f, modifiable);
        return reponse_prop::Servi;
    }
    switch (r->code) {
    case requete::Lit:
    case requete::LitTexte: return PROP_nLitNombre(f, r, -1);
    case requete::Masque:
    case requete::Raz: return PROP_nEcritValeur(f, r, "0", PROP_nTraiteAscenseur, no_frame);
    default: return PROP_nTraiteGenerique(f, r, no_frame);
    }
}

} // namespace qx
