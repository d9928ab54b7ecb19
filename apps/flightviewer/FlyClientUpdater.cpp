/*
 * Empties the client's queue once per update traversal and applies the records in arrival order
 * before the children are visited.
 */
#include "FlyClientUpdater.h"

#include "FlyClient.h"

namespace flightviewer {

FlyClientUpdater::FlyClientUpdater(FlyClient* client) : client_(client) {}

void FlyClientUpdater::operator()(osg::Node* node, osg::NodeVisitor* nv)
{
    const QList<FlightData> records = client_->takeQueued();
    for (const FlightData& data : records)
        client_->recvData(data);
    traverse(node, nv);
}

} // namespace flightviewer
