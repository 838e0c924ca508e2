#include "frontend/companions.h"

// Placeholder until the conversion front end lands.
void CollectCompanions() {}
std::string FindCompanionArchive(const std::string& dif_name) {
  return "..\\DISK3\\" + dif_name.substr(0, dif_name.size() >= 4 ? dif_name.size() - 4 : 0) + ".tlb";
}
