/*
 * Defines the storage for the header's two extern service variables.
 */
#include "ota/ToolsAPI.h"

#include "rtl/TypInfo.h"

IntfPtr<IBorlandIDEServices> BorlandIDEServices;
TIToolServices* ToolServices = nullptr;

QM_DEFINE_CLASS(TNotifierObject)
QM_DEFINE_CLASS(TIToolServices)
