// Loading a window from its description (window_loading.h).
#include "windows/window_loading.h"

#include "drawing/field_descriptions.h"
#include "drawing/images.h"
#include "fields/field_factory.h"
#include "fields/pending.h"
#include "foundation/text_utils.h"
#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "foundation/system_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "links/debugger.h"
#include "links/pending.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_texts.h"
#include "windows/description_files.h"
#include "windows/description_library.h"
#include "windows/load_failures.h"
#include "windows/menus.h"
#include "windows/pending.h"
#include "windows/project.h"
#include "windows/window.h"
#include "windows/field_creation.h"
#include "windows/window_creation.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <cstring>
#include <map>
#include <string>

namespace qx {

namespace {

namespace e = qxw_entry;

// Type number given to CHAMP_pCree for the status bar, which is built by the loader itself and not
// from a field record.
constexpr std::int16_t kTypeBarreMessage = 18;
constexpr std::uint16_t kGenreVbx = 22;

// The current description.
struct Current {
    // Record and list pointers are cached here by FEN_vSelectionneDescription and dropped by
    // FEN_bLibereDescription. Code that reads through this block must have the right description
    // selected first.
    std::uint32_t handle = 0;
    std::uint16_t number = 0;
    std::uint8_t* record = nullptr;
    std::uint32_t field_store = 0, text_store = 0, menu_store = 0;
    std::uint32_t other_stores[5] = {};
    const std::uint8_t* field_list = nullptr;
    // Belongs to the loading request and not to the description: it is set before any record
    // exists, and a release carries it over.
    std::uint16_t deferred_planes = 0;
};
Current cur;
// The description file of each loaded description, by handle, made absolute:
// its members are opened again for the fields of a plane shown later.
std::map<std::uint32_t, std::string> files;

// The caller names the signature, and nothing checks it against the library's function. The answer
// can be null when the library has no such entry.
template <class F> F entry(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

std::uint32_t mode() {
    return FEN_HandlesDescription().mode;
}

std::uint8_t* object(std::uint32_t store, std::uint16_t number) {
    auto get = entry<e::GetObj>("QXQXW_pGetObj");
    return get ? static_cast<std::uint8_t*>(get(store, number)) : nullptr;
}

// Keeps the low 16 bits, so -1 is stored as 0xFFFF and comes back as -1 through get_i16.
void put_i16(std::uint8_t* r, std::size_t at, int v) {
    bytes::put_u16(r, at, static_cast<std::uint16_t>(v));
}

// A text slot of `slot` bytes, its terminator included.
void copy_slot(char* out, std::size_t size, const char* text, std::size_t slot) {
    UTIL_vCopieTexteBorne(out, size, text, slot - 1);
}

// The look-up of step 2 and 3; TRUE with the path found.
bool find(const char* name, char* path) {
    // A leading ".\" leaves the directory empty and keeps the rest whole, subdirectories included:
    // ".\sub\a.x" is looked up as "sub\a.x".
    char directory[kTailleChemin] = {}, file[kTailleChemin] = {};
    if (name[0] == '.' && name[1] == '\\') {
        copy_slot(file, sizeof file, name + 2, kTailleChemin);
    } else {
        char drive[kTailleChemin] = {}, dir[kTailleChemin] = {}, base[kTailleChemin] = {},
             ext[kTailleChemin] = {};
        FIC_vDecoupeChemin(name, drive, dir, base, ext);
        // A name whose parts do not fit a path is not found, rather than
        // looked up cut short as another name.
        if (std::snprintf(directory, sizeof directory, "%s%s", drive, dir) >= int(sizeof directory) ||
            std::snprintf(file, sizeof file, "%s%s", base, ext) >= int(sizeof file))
            return false;
    }
    // The directory written in the name comes first, then the project's directory. Without an open
    // project the second look-up runs with an empty directory.
    if (FEN_bChercheDescription(directory, file, path)) return true;
    char second[kTailleChemin] = {};
    if (EXE_bProjetOuvert() && EXE_pGetProjet())
        copy_slot(second, sizeof second, reinterpret_cast<const char*>(EXE_pGetProjet() + projet::Repertoire),
                  projet::TailleRepertoire);
    return FEN_bChercheDescription(second, file, path) != 0;
}

// Failure exit for the part of the load that runs between saving and restoring the current
// directory. A plain return there would leave the process in another directory. A null key
// restores without noting a failure.
std::uint16_t give_up(std::uint16_t answer, const char* key, const char* path) {
    if (key) FEN_vNoteEchecChargement(key, path);
    FIC_vRestaureRepertoireCourant();
    return answer;
}

} // namespace

// Caches the record, its store handles and its field list. When the record cannot be found the
// former selection stays in place, so callers cannot take the call as proof that the current
// record changed.
void FEN_vSelectionneDescription(std::uint32_t handle, std::uint16_t number) {
    if (!handle) {
        win::MessageBeep(0);
        return;
    }
    std::uint8_t* r = object(handle, number);
    if (!r) return;
    cur.handle = handle;
    cur.number = number;
    cur.record = r;
    cur.field_store = bytes::get_u32(r, descfen::StockChamps);
    cur.text_store = bytes::get_u32(r, descfen::StockTextes);
    cur.menu_store = bytes::get_u32(r, descfen::StockMenus);
    cur.other_stores[0] = bytes::get_u32(r, descfen::Notes);
    cur.other_stores[1] = bytes::get_u32(r, descfen::StockAutre);
    cur.other_stores[2] = bytes::get_u32(r, descfen::Code);
    cur.other_stores[3] = bytes::get_u32(r, descfen::StockAutre2);
    cur.other_stores[4] = bytes::get_u32(r, descfen::Messages);
    // The record holds only the list's object number; the list itself lives in the field store, so
    // that store must be read first.
    cur.field_list = object(cur.field_store, bytes::get_u16(r, descfen::ListeChamps));
}

std::uint8_t* FEN_pGetEnregistrementCourant() {
    return cur.record;
}
std::uint32_t FEN_dwStockChamps() {
    return cur.field_store;
}

const std::uint8_t* FEN_pListeChamps() {
    return cur.record ? cur.field_list : nullptr;
}

std::uint8_t* FEN_pObjetDescription(std::uint32_t store, std::uint16_t number) {
    return object(store, number);
}

// Goes through two levels: the list names an array object, and the array holds one 16-bit object
// number per field. For i = 3 the number is read at byte 4 of the array. Positions outside 1 to
// the count answer null.
std::uint8_t* FEN_pEnregistrementChamp(int i) {
    const std::uint8_t* list = FEN_pListeChamps();
    if (!list || i < 1 || i > bytes::get_i16(list, 4)) return nullptr;
    const std::uint8_t* numbers = object(cur.field_store, bytes::get_u16(list, 2));
    if (!numbers) return nullptr;
    return object(cur.field_store, bytes::get_u16(numbers, 2 * (i - 1)));
}

int FEN_nNbEnregistrementsChamps() {
    const std::uint8_t* list = FEN_pListeChamps();
    return list ? bytes::get_i16(list, 4) : 0;
}

std::uint16_t FEN_nPlansDifferes() {
    return cur.deferred_planes;
}

void FEN_vSetPlansDifferes(std::uint16_t on) {
    cur.deferred_planes = on;
}

// The text belongs to the map entry, so the pointer holds only until the description is released
// or its entry is assigned again.
const char* FEN_pszFichierDescription(std::uint32_t handle) {
    const auto at = files.find(handle);
    return at == files.end() ? nullptr : at->second.c_str();
}

std::uint32_t FEN_dwStockTextes() {
    return cur.text_store;
}
std::uint32_t FEN_dwStockMenus() {
    return cur.menu_store;
}

// Reads the menu store from the record it is given and not from the current description, so it
// also works on a record that is not selected. A missing library entry counts as no menu.
win::BOOL FEN_bMenuFenetre(const std::uint8_t* r) {
    const std::uint32_t store = bytes::get_u32(r, descfen::StockMenus);
    auto menu = entry<e::GetMenu>("QXQXW_hGetMenuCS");
    auto length = entry<e::GetLng>("QXQXW_dwDllDynGetLng");
    if (!store || !menu || !length) return win::FALSE;
    // Object 0 is no menu (a length asked for it would be the whole store's).
    const std::uint16_t number = menu(store, bytes::get_u16(r, descfen::Menu), 0);
    return number && length(store, number) ? win::TRUE : win::FALSE;
}

// Controls, OLE context and menus go first because their handles are read from the record, which
// the library release then gives up. The field walk uses the current list, so the description must
// be selected before the call.
win::BOOL FEN_bLibereDescription(std::uint32_t handle, std::uint16_t number, win::BOOL with_menu) {
    // A record that cannot be found skips only the attached resources; the library release and the
    // clean-up of the tables still run.
    if (std::uint8_t* r = object(handle, number)) {
        // The VBX controls of the current field list.
        const int n = FEN_nNbEnregistrementsChamps();
        for (int i = 1; i <= n; ++i) {
            const std::uint8_t* rec = FEN_pEnregistrementChamp(i);
            if (rec && bytes::get_u16(rec, descchamp::Genre) == kGenreVbx)
                VBX_bDetruit(static_cast<win::HWND>(bytes::get_u32(rec, descchamp::Hwnd)), EXE_hGetInstance());
        }
        if (r[descfen::Ole] && bytes::get_u32(r, descfen::ContexteOle))
            OLEX_vTermine(bytes::get_u32(r, descfen::ContexteOle));
        if (with_menu) MENU_bDetruitMenusFenetre(static_cast<win::HWND>(bytes::get_u32(r, descfen::Hwnd)));
    }
    if (auto release = entry<e::Libere>("QXQXW_FEN_bLibereQXW")) release(mode(), handle, number);
    FEN_vOublieTaillesCode();
    files.erase(handle);
    // Only the description is forgotten. The deferred-plane switch is put back because it was set
    // by the request.
    const std::uint16_t deferred = cur.deferred_planes;
    cur = Current{};
    cur.deferred_planes = deferred;
    return win::TRUE;
}

win::BOOL FEN_bDechargeDescription(std::uint32_t handle, std::uint16_t number) {
    FEN_vSelectionneDescription(handle, number);
    return FEN_bLibereDescription(handle, number, win::TRUE);
}

// Here description_number holds the library handle and description_part the object number. The
// handle is cleared before the release, so a second call for the same window answers FALSE and
// releases nothing twice.
win::BOOL FEN_bDechargeDescription(FENCONTEXTE* w) {
    if (!w || !w->description_number) return win::FALSE;
    const std::uint32_t handle = w->description_number;
    w->description_number = 0;
    return FEN_bDechargeDescription(handle, w->description_part);
}

// Frame metrics count twice, once for each side. With a sizing frame of 4, a caption size of 18, a
// menu height of 18 and a border of 1, a window with caption and menu gets a height of 8 + 19 + 19
// = 46.
EXTENSIONS FEN_ExtensionsCadre(const std::uint8_t* r, win::BOOL has_menu) {
    EXTENSIONS x{};
    switch (bytes::get_i16(r, descfen::Cadre)) {
    case cadre::Redimensionnable:
        x = {2 * win::GetSystemMetrics(win::SM_CXFRAME), 2 * win::GetSystemMetrics(win::SM_CYFRAME)};
        break;
    case cadre::Fin:
        x = {2 * win::GetSystemMetrics(win::SM_CXBORDER), 2 * win::GetSystemMetrics(win::SM_CYBORDER)};
        break;
    case cadre::Dialogue:
        x = {2 * win::GetSystemMetrics(win::SM_CXDLGFRAME), 2 * win::GetSystemMetrics(win::SM_CYDLGFRAME)};
        break;
    default: break;
    }
    // One of these four flags is enough for a caption, since the system menu and the boxes sit in
    // it.
    if (r[descfen::BarreTitre] || r[descfen::MenuSysteme] || r[descfen::BoiteAgrandir] || r[descfen::BoiteReduire])
        x.height += win::GetSystemMetrics(win::SM_CYSIZE) + win::GetSystemMetrics(win::SM_CYBORDER);
    if (has_menu) x.height += win::GetSystemMetrics(win::SM_CYMENU) + win::GetSystemMetrics(win::SM_CYBORDER);
    return x;
}

// Works in three steps: the placement mode chooses a position, the position is pulled back from
// the right and bottom screen edges, and the result goes into the record. Modes without a case
// keep the description's position.
win::POINT FEN_ptPlaceFenetre(std::uint8_t* r, FENCONTEXTE* parent) {
    int W = 0, H = 0;
    UTIL_vTailleEcran(&W, &H);
    const int w = bytes::get_i16(r, descfen::Largeur), h = bytes::get_i16(r, descfen::Hauteur);
    int x = bytes::get_i16(r, descfen::X), y = bytes::get_i16(r, descfen::Y);
    const EXTENSIONS extra = FEN_ExtensionsCadre(r, FEN_bMenuFenetre(r));
    const bool child = bytes::get_u16(r, descfen::GenreMdi) == mdi::Fille;
    // The frame counts in the size here: on a screen 1024 wide, a client width of 400 with 8 of
    // frame gives (1024 - 408 - 1) / 2 = 307.
    const auto centre_on_screen = [&] {
        x = (W - (w + extra.width) - 1) / 2;
        y = (H - (h + extra.height) - 1) / 2;
    };
    const int placement = bytes::get_i16(r, descfen::Placement);
    switch (placement) {
    case 1:
        // The position is taken as relative to the parent. Each axis is shifted only if the window
        // still fits: with x = 10, width 400, parent left 700 and a screen of 1024, the sum 1110
        // is too large and x stays 10.
        if (parent && !child) {
            win::RECT p{};
            if (FEN_bRectangleParIndex(FEN_pTable(), parent->table_index, &p)) {
                if (x + w + p.left <= W) x += p.left;
                if (y + h + p.top <= H) y += p.top;
            }
            if (x < 0) x = 0;
            if (y < 0) y = 0;
        }
        break;
    case 2: centre_on_screen(); break;
    case 4:
        // An MDI child is placed in its parent's client coordinates, other windows in screen
        // coordinates. A parent from 100 to 700 and a width of 200 give 100 + 300 - 100 = 300.
        if (parent && parent->handle) {
            win::RECT p{};
            if (child) win::GetClientRect(parent->handle, &p);
            else win::GetWindowRect(parent->handle, &p);
            x = p.left + (p.right - p.left) / 2 - w / 2;
            y = p.top + (p.bottom - p.top) / 2 - h / 2;
        } else {
            // With no parent to centre on, the screen is used. The lower bound matters for a
            // window larger than the screen, whose centred position would be negative.
            centre_on_screen();
            if (x < 0) x = 0;
            if (y < 0) y = 0;
        }
        break;
    default: break;
    }
    // Pulls the window back when its right or bottom edge passes the screen: x = 700, width 400
    // and frame 8 on 1024 become 616. A window wider than the screen starts at 0, so its caption's
    // left end stays reachable.
    if (x + w + extra.width > W) x = W - extra.width - w < 0 ? 0 : W - extra.width - w;
    if (y + h + extra.height > H) y = H - extra.height - h < 0 ? 0 : H - extra.height - h;
    put_i16(r, descfen::X, x);
    put_i16(r, descfen::Y, y);
    // Mode 3 creates the window wholly off the screen while the record keeps the normal position
    // written just above. A width of 400 gives x = -1464, which puts the client's right edge at
    // -1064.
    if (placement == 3) return {-(w + 1064), -(h + 1064)};
    return {x, y};
}

// Runs look-up, type check, library load, record checks, placement and window creation in that
// order. The request's window is cleared at the start and filled only at the end, so a failure
// never leaves an old one in it.
std::uint16_t FEN_bChargeFenetre(const char* name, CHARGEFENETRE* q) {
    const std::int16_t qx_ = q->x, qy = q->y;
    q->window = nullptr;
    FIC_vSauveRepertoireCourant();
    // Set before creation so that code building the fields can read it through FEN_nPlansDifferes.
    cur.deferred_planes = q->deferred_planes;

    char path[kTailleChemin] = {};
    if (!find(name ? name : "", path)) return give_up(charge::Absente, "CHARGEERR2", path);

    const std::uint32_t library = FEN_HandlesDescription().library;
    auto is_window = entry<e::EstCeUn>("QXQXW_QXFEN_bEstCeUnEcran");
    auto is_report = entry<e::EstCeUn>("QXQXW_QXFEN_bEstCeUnEtat");
    std::uint16_t report = 0;
    // A file that is not a window must be a report, otherwise the load answers Invalide. A missing
    // library entry counts as a negative answer.
    if (!is_window || !is_window(library, path)) {
        if (!is_report || !is_report(library, path)) return give_up(charge::Invalide, "CHARGEERR3", path);
        if (!is_report(library, path)) return give_up(charge::Invalide, "CHARGEERR4", path);
        report = 1;
    }
    q->report = report;

    using SetMode = e::BOOL (*)(e::u32, e::BOOL);
    if (auto alt_f4 = entry<SetMode>("QXQXW_FEN_bSetModeAltF4")) alt_f4(mode(), EXE_bModeTest());
    auto load = entry<e::Charge>("QXQXW_FEN_nChargeQXW");
    std::uint32_t handle = 0;
    std::uint16_t number = 0;
    if (!load || load(mode(), path, &handle, &number) != 0) return give_up(charge::Invalide, nullptr, path);

    std::uint8_t* r = object(handle, number);
    // Released through the library directly: FEN_bLibereDescription would walk the field list of
    // the current description, which is still another one at this point.
    if (!r) {
        entry<e::Libere>("QXQXW_FEN_bLibereQXW")(mode(), handle, number);
        return give_up(charge::Invalide, nullptr, path);
    }
    // The path is made absolute before the saved directory is restored, because a relative path
    // would afterwards resolve from a different place.
    char file[kTailleChemin];
    std::memcpy(file, path, sizeof file);
    FIC_bCheminAbsolu(file);
    files[handle] = file;
    r[descfen::Etat] = static_cast<std::uint8_t>(report);
    put_i16(r, descfen::PlanCourant, 1);
    // The record is read at fixed offsets, so a description that states another record size is
    // refused.
    if (bytes::get_u16(r, descfen::TailleVariable) != kTailleEnregistrementVariable) {
        entry<e::Libere>("QXQXW_FEN_bLibereQXW")(mode(), handle, number);
        return give_up(charge::MauvaiseVersion, nullptr, path);
    }
    r[descfen::Octet1537] = 0;
    // Both coordinates must be given. A request with x = -1 and y = 40 keeps the description's
    // position on both axes.
    if (qx_ != -1 && qy != -1) {
        put_i16(r, descfen::X, qx_);
        put_i16(r, descfen::Y, qy);
    }

    // Selected before the resources are loaded, since the window's record is then taken from the
    // current description.
    FEN_vSelectionneDescription(handle, number);
    FIC_vRestaureRepertoireCourant();
    // One block serves successive loads, so its picture is emptied on both ways out after
    // creation. A picture left here would seem to belong to the next window too.
    static ASPECTFENETRE a;
    {
        MembresDescription pictures(file);
        FEN_bChargeRessourcesFenetre(&a);
    }
    r = cur.record;

    // Must follow the request's coordinates, which were written into the record, and come before
    // creation, which receives the answer.
    const win::POINT at = FEN_ptPlaceFenetre(r, q->parent);
    a.mdi_kind = bytes::get_u16(r, descfen::GenreMdi);
    if (a.mdi_kind == mdi::Fille)
        copy_slot(a.mdi_frame, sizeof a.mdi_frame, reinterpret_cast<const char*>(r + descfen::CadreMdi),
                  descfen::TailleCadreMdi);
    a.parent = q->parent;
    a.attach = q->attach;

    PARAMFENETRE p{};
    p.description = handle;
    p.description_number = number;
    // The request's alias wins over the description's own name. The opener later registers the
    // window in the tree under this name.
    const char* window_name = q->alias[0] ? q->alias : reinterpret_cast<const char*>(r + descfen::Nom);
    copy_slot(p.window_name, sizeof p.window_name, window_name, descfen::TailleNom);
    if (!EXE_bProjetOuvert()) {
        // The path is built in place in the record and then copied to the parameters. The last
        // byte is zeroed first so that the text is sure to end inside its slot.
        auto* analysis = reinterpret_cast<char*>(r + descfen::Analyse);
        analysis[descfen::TailleNom - 1] = 0;
        FEN_vConstruitCheminAnalyse(analysis);
        copy_slot(p.analysis_file, sizeof p.analysis_file, analysis, descfen::TailleNom);
    }
    p.notes = bytes::get_u32(r, descfen::Notes);
    p.word_1450 = bytes::get_u16(r, descfen::Mot1450);
    p.code = bytes::get_u32(r, descfen::Code);
    p.long_1490 = bytes::get_u32(r, descfen::Long1490);
    p.word_1498 = bytes::get_u16(r, descfen::Mot1498);
    copy_slot(p.first_field, sizeof p.first_field, reinterpret_cast<const char*>(r + descfen::PremierChamp),
              descfen::TaillePremierChamp);
    p.messages = bytes::get_u32(r, descfen::Messages);
    p.messages_word = bytes::get_u16(r, descfen::MotMessages);
    p.texts = bytes::get_u32(r, descfen::StockTextes);
    p.report = report;
    copy_slot(p.free_text, sizeof p.free_text, reinterpret_cast<const char*>(r + descfen::TexteLibre),
              descfen::TailleNom);
    for (int i = 0; i < 5; ++i) p.processes[i] = bytes::get_u16(r, descfen::Processus + 2 * i);
    p.menus = bytes::get_u32(r, descfen::StockMenus);
    p.non_blocking = r[descfen::NonBloquante];
    p.open_options = q->options;

    // The field-creation dispatcher's case of the window itself.
    const std::int16_t position[4] = {static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y),
                                      bytes::get_i16(r, descfen::Largeur), bytes::get_i16(r, descfen::Hauteur)};
    FENCONTEXTE* w = FEN_hCreeFenetre(position, &a, &p, q);
    // The record is looked up again rather than kept from before creation. A missing record fails
    // the load just as a missing window does.
    r = object(handle, number);
    if (!w || !r) {
        IMAGE_vLibere(&a.picture);
        a.picture = IMAGEDESC{};
        // The menus are left out because the record has not yet received its window handle. The
        // directory was already restored, so this exit does not go through give_up.
        FEN_bLibereDescription(handle, number, win::FALSE);
        return charge::EchecObjet;
    }
    // The window object holds the picture now.
    a.picture = IMAGEDESC{};
    bytes::put_u32(r, descfen::Fenetre, win::arena::slot_of(w));

    std::uint32_t status_bar = 0;
    if (r[descfen::BarreEtat]) {
        static std::uint8_t bar_description[804];
        CHAMP_vInitDescBarreMessage(bar_description);
        // A status bar that cannot be created does not fail the load; the record then holds 0 for
        // it.
        if (CHAMPOBJET* bar = CHAMP_pCree(nullptr, 0, 0, -1, -1, kTypeBarreMessage, bar_description, nullptr,
                                          nullptr))
            status_bar = win::arena::slot_of(bar);
    }
    bytes::put_u32(r, descfen::ChampBarreEtat, status_bar);

    q->window = w;
    bytes::put_u32(r, descfen::Hwnd, static_cast<std::uint32_t>(w->handle));
    std::uint32_t ole = 0;
    if (r[descfen::Ole]) ole = OLEX_pInit(w->handle, EXE_hGetInstance(), "Quilex", "Ole");
    // Kept in two places: FEN_bLibereDescription ends the context from the record, while the
    // window object carries its own copy. Without OLE both hold 0.
    bytes::put_u32(r, descfen::ContexteOle, ole);
    w->ole_context = ole;
    return charge::Chargee;
}

} // namespace qx
