// The class layer: the table of the project's classes read from their
// compiled descriptions, their layout (ancestor parts, members, global
// storage), the look-ups of members, methods and ancestors with their access
// checks, and the objects created dynamically.
//
// Class blocks and class-reference nodes come from low-arena pools, since an
// object's first word and a class-reference local hold their 32-bit slot.
// Whether a slot designates a live class, node or dynamic object is answered
// by the layer's registries, never by reading the memory it points at.
#pragma once

#include "language/values/value.h"
#include "language/vm/procedure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {

class VMCONTEXTE;
struct MEMPOOL;

constexpr std::uint16_t kSignatureClasse = 0xBABE;
constexpr std::size_t kNomClasseSize = 34;
// The bytes around a dynamically created object.
constexpr std::uint8_t kAvantObjet = 0x33, kApresObjet = 0x44;

namespace classflag {
constexpr std::uint16_t Pending = 0x1, Started = 0x2, Placeholder = 0x4, RunCode = 0x8, RunEnding = 0x10,
                        Virtual = 0x20, VirtualDestructor = 0x40, NotMain = 0x80;
}
// Access bits of a record and the modes of a look-up.
namespace acces {
constexpr std::uint8_t OwnValue = 0x1, OwnRef = 0x2, DescendantValue = 0x4, DescendantRef = 0x8,
                       OtherValue = 0x10, OtherRef = 0x20;
}
// What a name is in a class.
namespace genre {
constexpr int Unknown = 0, Ancestor = 1, Member = 2, Method = 3, GlobalMethod = 4, GlobalMember = 5;
}

struct CLASSE;

struct AncetreClasse {
    CLASSE* cls = nullptr;
    std::uint8_t access = 0;
    std::uint16_t offset = 0; // of the ancestor's part in an object
};

struct MembreClasse {
    char name[kNomClasseSize] = {};
    TypeDescriptor desc; // an object member's length is its class's instance size
    CLASSE* cls = nullptr;
    std::uint8_t access = 0;
    std::uint16_t offset = 0; // in the object, or in the global block
};

struct MethodeClasse {
    char name[kNomClasseSize] = {}; // folded
    std::uint8_t access = 0;
    std::uint8_t is_virtual = 0;
    CodeBlock* block = nullptr;
};

// The class of a part of an object within the class of the whole object; the
// first word of every object and ancestor part holds the slot of its node.
struct NoeudClasse {
    CLASSE* cls = nullptr;
    CLASSE* owner = nullptr;
    std::uint16_t offset = 0;
    NoeudClasse* next = nullptr;
};

struct CLASSE {
    std::uint32_t word = 0;
    std::uint16_t signature = kSignatureClasse;
    std::uint16_t flags = 0;
    char name[kNomClasseSize] = {};
    std::vector<AncetreClasse> ancestors;
    std::vector<MembreClasse> members;
    std::vector<MethodeClasse> methods;
    std::vector<MethodeClasse> global_methods;
    std::vector<MembreClasse> global_members;
    NoeudClasse* nodes = nullptr;
    std::uint16_t instance_size = 4;
    CodeBlock* class_code = nullptr;
    CodeBlock* ending_code = nullptr;
    std::string origin_name;
    std::uint16_t origin_number = 0;
    MEMPOOL* object_pool = nullptr;
    std::uint8_t* global_block = nullptr;
    std::uint16_t global_size = 0;
    std::uint16_t constructor = 0; // position (from 1) among the methods, 0: none
    std::uint16_t destructor = 0;
};

// Start and end (interpreter start-up and shut-down).
bool CLASSE_bInit();
void CLASSE_vFin(bool abandon);

// The table.
CLASSE* CLASSE_pCree(const char* name);
CLASSE* CLASSE_pTrouve(const char* name);
std::size_t CLASSE_nNbClasses();
CLASSE* CLASSE_pClasse(std::size_t i); // table order, nullptr outside
// The live class a 32-bit slot designates, or nullptr.
CLASSE* CLASSE_pClasseVivante(std::uint32_t slot);

bool CLASSE_bAjouteAncetre(CLASSE* cls, const char* name, std::uint8_t access);
bool CLASSE_bAjouteMembre(CLASSE* cls, const char* name, const TypeDescriptor& d, const char* class_name,
                          std::uint8_t access, bool global);
MethodeClasse* CLASSE_pAjouteMethode(CLASSE* cls, const char* name, std::uint16_t flags, std::uint8_t access);
bool CLASSE_bAjouteMethodeBloc(CLASSE* cls, CodeBlock* block);
bool CLASSE_bVirtuelleHeritee(const CLASSE* cls, const MethodeClasse& method);

// Descriptions. One description of `size` bytes: the class read (an existing
// class answered unchanged when `look_up`, a placeholder filled), nullptr
// when it is malformed or cannot be stored (no class left behind then).
CLASSE* CLASSE_pLitDescription(const std::uint8_t* description, std::size_t size, bool look_up);
// Every description listed by a block: raises 4207 for a block without a
// list, 2790 for a malformed description and 2604 when one cannot be stored;
// answers the last class read that is the main class of its block.
CLASSE* CLASSE_pChargeDescriptions(VMCONTEXTE* ctx, CodeBlock* block);
// A class from its compiled blocks: the descriptions of the class code, the
// blocks kept, the methods added (2604 when one cannot be).
CLASSE* CLASSE_pChargeBlocs(VMCONTEXTE* ctx, CodeBlock* class_code, CodeBlock* ending_code,
                            const std::vector<CodeBlock*>& methods, const char* origin, std::uint16_t number);
// The project's classes from the description library: every class it
// lists is loaded (CLASSE_vChargeClasse), then every class is laid out.
void CLASSE_vChargeProjet(VMCONTEXTE* ctx);
// With a name: the class of that number is loaded from its compiled blocks
// (nothing without class code); a block the validator refuses raises 2790.
// Without a name: every class of the table is laid out.
void CLASSE_vChargeClasse(VMCONTEXTE* ctx, const char* name, std::uint32_t number);
// Lays a class out (recursively its ancestors and member classes): 4231 for
// a cycle, 4207 for a placeholder; the class code runs once after.
void CLASSE_vOrganise(VMCONTEXTE* ctx, CLASSE* cls);
// Lays every class of the table out, in table order.
void CLASSE_vOrganiseTout(VMCONTEXTE* ctx);

// Look-ups; each raises through CLASSE_nSignaleAcces when nothing reachable
// is found.
int CLASSE_nGenreNom(const CLASSE* cls, const char* name);
// Raises the error of a failed look-up (returns when no recovery point is set).
void CLASSE_nSignaleAcces(VMCONTEXTE* ctx, const CLASSE* cls, const char* name, int expected);
std::uint16_t CLASSE_nMembreObjet(VMCONTEXTE* ctx, CLASSE* cls, const char* name, std::uint8_t mode,
                                  TypeDescriptor* out_desc, CLASSE** out_class);
std::uint8_t* CLASSE_pMembreGlobal(VMCONTEXTE* ctx, CLASSE* cls, const char* name, std::uint8_t mode,
                                   TypeDescriptor* out_desc, CLASSE** out_class);
CLASSE* CLASSE_pMethodeGlobale(VMCONTEXTE* ctx, CLASSE* cls, const char* name, std::uint8_t mode,
                               CodeBlock** out_block);
std::uint16_t CLASSE_nPartieAncetre(VMCONTEXTE* ctx, CLASSE* cls, const char* ancestor, std::uint8_t mode,
                                    CLASSE** out_class);
// The method `name` of an object (through the ancestor named, when given):
// answers the object adjusted to the part that holds it; a virtual method
// reached without an ancestor name is the most derived one.
std::uint8_t* CLASSE_pChercheMethode(VMCONTEXTE* ctx, std::uint8_t* object, const char* ancestor,
                                     const char* name, CodeBlock** out_block);
// A method named in a text (upper case), resolved against the context's
// current object and never raising: ":M" or "::M" a method of the current
// object, "C::M" a method of its part of class C (else a global method of
// C), ":MEMBER::M" a method of its object member. Answers the object to call
// it on (null for a global method) with its block in *out_block; the block
// is null when the text names no method that can be reached.
std::uint8_t* CLASSE_pMethodeNommee(VMCONTEXTE* ctx, const char* text, CodeBlock** out_block);
// The constructor of a class, nullptr when none.
CodeBlock* CLASSE_pConstructeur(const CLASSE* cls);
// The destructor of the object's class, nullptr when none.
CodeBlock* CLASSE_pDestructeur(const std::uint8_t* object);
NoeudClasse* CLASSE_pNoeudClasse(CLASSE* owner, CLASSE* cls);
void CLASSE_vGetOrigine(const CLASSE* cls, std::string* name, std::uint16_t* number);

// Objects. The node of an object's part (from its first word), or nullptr
// when the word designates no live node.
NoeudClasse* CLASSE_pNoeudObjet(const std::uint8_t* object);
CLASSE* CLASSE_pClasseObjet(const std::uint8_t* object);
std::uint8_t* CLASSE_pNouvelObjet(CLASSE* cls);
// 0 alive and intact; 4527 not a live dynamic object; 4553 damaged.
std::uint32_t CLASSE_nVerifieObjet(const std::uint8_t* object);
void CLASSE_vLibereObjet(VMCONTEXTE* ctx, std::uint8_t* object);
void CLASSE_vConstruitMembres(VMCONTEXTE* ctx, std::uint8_t* object);
void CLASSE_vDetruitMembres(VMCONTEXTE* ctx, std::uint8_t* object);
void CLASSE_vTermineProjet(VMCONTEXTE* ctx);
// Whether a non-null slot designates a live dynamically created object.
bool class_object_live(std::uint32_t object);
// Dynamic objects allocated now in the class's pool.
std::uint32_t CLASSE_nNbObjets(const CLASSE* cls);

// Construction and destruction of an object in place (a local, a member, an
// element): the slot takes the class (within the owner class), then the
// constructor runs, or the members are constructed. Nothing happens to a
// slot that already holds an object, or, when destroying, to one that holds
// none.
void VM_vConstruitObjet(VMCONTEXTE* ctx, std::uint8_t* slot, CLASSE* cls, CLASSE* owner);
void VM_vDetruitObjet(VMCONTEXTE* ctx, std::uint8_t* slot);

} // namespace qx
