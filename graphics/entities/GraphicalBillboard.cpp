/*
 * Defines the constructor and destructor, both defaulted, adding nothing of their own.
 */
#include "graphics/entities/GraphicalBillboard.h"

CGraphicalBillboard::CGraphicalBillboard() = default;

CGraphicalBillboard::~CGraphicalBillboard() = default;
