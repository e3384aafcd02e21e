/*
 * Gives the discipline description a defaulted lifetime and an archive step that does nothing.
 */
#include "CDisciplineInfo.h"

CDisciplineInfo::CDisciplineInfo() = default;

CDisciplineInfo::~CDisciplineInfo() = default;

void CDisciplineInfo::Serialize(CArchive&) {}
