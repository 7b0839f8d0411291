// The annotation tests export parts as the structure tests do, with the same means of looking.
#include "translator/export/structure/export_fixture.cpp"  // NOLINT(bugprone-suspicious-include)
