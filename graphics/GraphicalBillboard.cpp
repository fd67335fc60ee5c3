/*
 * Holds the out-of-line definitions of the defaulted constructor and destructor.
 */
#include "graphics/GraphicalBillboard.h"

CGraphicalBillboard::CGraphicalBillboard() = default;

CGraphicalBillboard::~CGraphicalBillboard() = default;
