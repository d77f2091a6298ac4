// A library linked for 4 KB pages, for the 16 KB page check to refuse (its test is expected to fail).
extern "C" int tovanellePageProbe(int x) { return x + 1; }
