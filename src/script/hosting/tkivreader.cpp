/*
 * Records handler names with the script host when RootCls answers one, and otherwise falls back to
 * TReader's lookup.
 */
#include "script/hosting/tkivreader.h"

#include "script/declarations/trootcls.h"

namespace kiv {

const void *TKIVReader::FindMethod(TComponent *root, const QString &methodName)
{
    if (TRootCls *host = RootCls())
        return host->AddMethodName(root, methodName);
    return TReader::FindMethod(root, methodName);
}

} // namespace kiv
