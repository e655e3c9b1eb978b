// The calling forms of the window-description library's entry points, shared
// by the runtime, which fetches them by name, and the library that exports
// them. Handles of stores and descriptions are 32-bit; object numbers are
// 16-bit (0 = none); texts are Windows-1252.
#pragma once

#include <cstdint>

namespace qxw_entry {

using BOOL = std::int32_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

// Kind tests (library handle, path).
using EstCeUn = BOOL (*)(u32 library, const char* path);
// Loads (mode, path, out description handle, out record number): 0 loaded,
// 1 file missing, 2 not a description file, 3 another kind of description,
// 4 a damaged description.
using Charge = std::int32_t (*)(u32 mode, const char* path, u32* handle, u16* part);
using Libere = BOOL (*)(u32 mode, u32 handle, u16 part);
// Objects: the bytes, the length (number 0: the whole store's length), the
// release of a dynamic object, a new dynamic text replacing an old one.
using GetObj = void* (*)(u32 store, u16 number);
using GetLng = u32 (*)(u32 store, u16 number);
using DynLib = void (*)(u32 store, u16 number);
using DynStr = u16 (*)(u32 store, u16 old_number, const char* text);
// Multilingual texts: the text of an object in the current or the first
// language; the current language (description or language handle).
using Texte = const char* (*)(u32 language, const void* object);
using SetLangage = void (*)(u32 language, std::int32_t number);
using Langage = std::int32_t (*)(u32 description);
// Compiled code: a procedure's block by name (window's, then project's, then
// the loaded modules'), the end of a procedure's run, the name (104 bytes)
// and source (260 bytes) of a compiled element.
using WmoEnter = void* (*)(void* code_state, const char* name, const void* window_record,
                           const void* project_record);
using WmoExit = void (*)(u32 session);
using WmoSource = BOOL (*)(const void* element, char* name, char* source);
// Classes and object names; names are 261-byte buffers.
using NomObjet = BOOL (*)(u32 mode, BOOL first, char* name);
using ChargeClasse = BOOL (*)(const char* name);
using DechargeClasses = BOOL (*)();
using InfoClasse = BOOL (*)(BOOL first, char* name, u32* number);
using PcodeClasse = BOOL (*)(u32 number, void** class_code, void** ending_code);
using InfoMethode = BOOL (*)(u32 number, BOOL first, void** block);
// Loaded windows by name.
using TrouveFenetre = std::int32_t (*)(u32 mode, const char* name, u32* handle, u16* part);
// Menus: the menu object's number (0 when none); the next entry of the
// project's menus (menu number, entry index in and out), its name in
// `result` (21 bytes).
using GetMenu = u16 (*)(u32 store, u16 number, u32 unused);
using MenuSuivant = std::int32_t (*)(u32 project, u32 menu, u32 entry, u32* next_menu, u32* next_entry,
                                     char* result);
// Styles.
using TableauInit = void* (*)(void* style_context, std::int32_t table);
using CreeStyle = void* (*)(const char* name, std::int32_t unused, void* table);
using ChargeStyle = BOOL (*)(void* style, const void* object);
using SupprimeStyle = void (*)(void* style);
// Aspect functions: the look of a field's descriptor block from its style.
// The first argument is the library's aspect context (the runtime passes
// none); rectangles are x, y, width, height, which the library may change.
using AspectLibelle = void (*)(void* context, const char* caption, std::int16_t* rectangle, u16 flags,
                               std::uint8_t option, std::uint8_t* block, void* style);
using AspectOptions = void (*)(void* context, const char* caption, std::int16_t* rectangle, u16* value,
                               u16 option, const char* items, u16* columns, std::uint8_t* block, void* style);
using AspectBtnTxt = void (*)(void* context, const char* caption, std::int16_t* rectangle, std::uint8_t* block,
                              void* style);
using AspectBtnGra = void (*)(void* context, const char* caption, std::int16_t* rectangle, std::int32_t states,
                              std::uint8_t* block, void* style);
using AspectImage = void (*)(void* context, std::int16_t* rectangle, std::uint8_t* block, void* style);
using AspectChamp = void (*)(void* context, const char* caption, std::int16_t* rectangle, u16 option, u16 lines,
                             std::uint8_t* block, void* style);
using AspectListe = void (*)(void* context, const char* caption, std::int16_t* rectangle, u16 option1,
                             u16 option2, std::uint8_t* block, void* style);
using AspectCombo = void (*)(void* context, const char* caption, std::int16_t* rectangle, u16* option,
                             std::uint8_t* block, void* style);
using AspectBarDef = void (*)(void* context, std::int16_t* rectangle, std::uint8_t* block, void* style);
using AspectTable = void (*)(void* context, const char* caption, std::int16_t* height, std::int16_t* width,
                             std::uint8_t* block, void* style);
using AspectOnglet = void (*)(void* context, std::int16_t* rectangle, std::uint8_t* block);
using AspectFlou = void (*)(void* context, const char* text, std::uint8_t* block, void* style);
// Tabs: the update of a tab's kind object, the items text.
using MiseAJourOnglet = void (*)(u32 record_store, u16 kind_number, u32 text_store, const void* window_record,
                                 u32 unused);
using RecupDescOng = const char* (*)(u32 text_store, u16 number, const void* window_record);
// The next column name of a column list (31 bytes out); the rest, or null
// at the end.
using GetCol = const char* (*)(char* name, const char* rest);
// File bindings: element 1 file, 2 item, 3 first link, 4 second link.
using RecupLien = const char* (*)(u32 text_store, u16 binding, std::int32_t element, std::int32_t selector);
using IndiceLiaison = std::int32_t (*)(u32 text_store, u16 binding);
using LiaisonSimple = BOOL (*)(u32 text_store, u16 binding);
using DonneCouleurs = u32 (*)(std::int32_t colour);
using RechercheImg = void (*)(u32 unused, const char* name, BOOL* found, const void* window_record, u32 library);
// Libraries: a number below 65535, or 65535 (an empty name closes them all).
using OuvreBibli = u32 (*)(u32 mode, const char* name);
using FermeBibli = void (*)(u32 number);
using OffsetBibli = std::int32_t (*)(const char* library, const char* exe_path);

} // namespace qxw_entry
