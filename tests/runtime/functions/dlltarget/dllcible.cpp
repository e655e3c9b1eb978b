// Plain C functions of an outside library, each showing what it received.
#include <cstdio>
#include <cstring>

extern "C" {

int cible_somme3(int a, int b, int c) { return a * 100 + b * 10 + c; }

// An integer, a real and an integer again: the real lands apart from them.
int cible_mixte(int a, double r, int b) { return a + static_cast<int>(r * 1000.0) + b; }

int cible_reel4(float r) { return static_cast<int>(r * 10.0f); }

int cible_identite(int v) { return v; }

unsigned cible_non_signe(unsigned v) { return v / 2; }

int cible_longueur(const char* s) { return static_cast<int>(std::strlen(s)); }

// Writes into the caller's buffer and answers how much it wrote.
int cible_ecrit(char* out, int value) {
    return std::snprintf(out, 32, "valeur=%d", value);
}

} // extern "C"
