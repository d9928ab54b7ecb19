// The playback tick: scenario time, progress, engagement events, sinking
// ships, the entity looks and the shooter-to-target lines.
#include "ScenarioCtrDlg.h"
#include "ui_ScenarioCtrDlg.h"

#include <cmath>
#include <limits>
#include <osgSim/MultiSwitch>

// Advances the playback tick by tick: it takes the scenario time from the entities' path
// callbacks, updates the progress display, works out from the events which entities are destroyed
// and which targets they track, then sinks, shrinks or hides the destroyed ones. The steps hand on
// their results through the entity's state text and the sink lists, which are indexed by position
// in the entity table. Events are replayed when the scenario second changes; the start value here,
// far beyond a real clock, lets the first tick through.
std::uint64_t ScenarioCtrDlg::lastEventSecond = std::numeric_limits<std::uint64_t>::max();

namespace {

// The state holds this untranslated text and is compared with it; the translated form serves to
// recognise the event kind.
const char* const kDestroyed = "毁伤(平台被击毁)";

void setSwitchSet(commonFunc::_bseNode* node3d, unsigned set)
{
    if (auto* ms = dynamic_cast<osgSim::MultiSwitch*>(node3d->modelNode.get())) {
        ms->setActiveSwitchSet(set);
    }
}

} // namespace

void ScenarioCtrDlg::updateScenario()
{
    if (!scenarioLoaded || paused) {
        return;
    }
    updateCurrentTime();
    updateSimTimeAndPercentLabel();
    // Events set the state, sinking reads it and raises the flags, and updateBseState hides by
    // those flags. As the event replay shows entities again, the hiding has to come last.
    updateBseEngageEvent();
    shipDownInWater();
    updateBseState();
    if (LasterToTarget* current = LasterToTarget::current()) {
        current->updateLine();
    }
}

void ScenarioCtrDlg::updateCurrentTime()
{
    for (auto& e : entityTable) {
        if (!isPlayable(e.second)) {
            continue;
        }
        const double a = e.second->node2d->pathCallback->getAnimationTime();
        const double b = e.second->node3d->pathCallback->getAnimationTime();
        // Entities at the start or already at the end do not count, so the clock keeps its last
        // value once they have arrived. The end branch of updateSimTimeAndPercentLabel then sets
        // the full length.
        if (a > 0 && a < totalSeconds) {
            currentTime = a;
        }
        if (b > 0 && b < totalSeconds) {
            currentTime = b;
        }
    }
}

bool ScenarioCtrDlg::reachedEnd() const
{
    // Without a playable entity the answer is false, so an idle scenario is not taken as finished.
    bool any = false;
    for (const auto& e : entityTable) {
        if (!isPlayable(e.second)) {
            continue;
        }
        any = true;
        if (e.second->node2d->pathCallback->getAnimationTime() < totalSeconds ||
            e.second->node3d->pathCallback->getAnimationTime() < totalSeconds) {
            return false;
        }
    }
    return any;
}

void ScenarioCtrDlg::updateSimTimeAndPercentLabel()
{
    if (!scenarioLoaded || entityTable.empty()) {
        return;
    }
    if (currentTime > totalSeconds) {
        on_pauseButton_clicked();
    }
    if (currentTime > 1 && currentTime < totalSeconds) {
        // The conversion cuts the fraction, so the bar stays below 100 until the end branch below
        // sets it.
        ui->progressBar->setValue(int(currentTime / totalSeconds * 100));
        ui->simTimeLabel->setText(QString::fromStdString(commonFunc::toString(currentTime)));
    }
    // The end of the timeline: every entity has arrived, so the playback
    // shows the whole length and stops there.
    if (totalSeconds > 0 && reachedEnd()) {
        currentTime = totalSeconds;
        ui->progressBar->setValue(100);
        ui->simTimeLabel->setText(QString::fromStdString(commonFunc::toString(totalSeconds)));
        on_pauseButton_clicked();
    }
}

// Rebuilds each entity's state from the start of its event list up to the clock instead of going
// on from the last tick, so a jump back in time works like one forward.
void ScenarioCtrDlg::updateBseEngageEvent()
{
    if ((!scenarioLoaded && paused) || currentTime < 0) {
        return;
    }
    std::uint64_t clock = static_cast<std::uint64_t>(currentTime);
    if (scenarioHeader) {
        const float step = scenarioHeader->eventStep;
        // A zero or broken step leaves the clock on the whole second.
        if (step != 0.0f && std::isfinite(step)) {
            const float stepped = float(clock) / step * step;
            // A very small step can make the division overflow to infinity, which has no integer
            // value; the clock then stays on the whole second.
            if (std::isfinite(stepped) && stepped >= 0.0f) {
                clock = static_cast<std::uint64_t>(stepped);
            }
        }
    }
    if (clock == lastEventSecond) {
        return;
    }
    lastEventSecond = clock;

    const std::string activate = tr("Activate").toUtf8().toStdString();
    const std::string destroyedKind = tr(kDestroyed).toUtf8().toStdString();
    const std::string killKind = tr("击毁").toUtf8().toStdString();
    const std::string trackOn = tr("数据融合(跟踪恢复)").toUtf8().toStdString();
    const std::string trackOff = tr("数据融合(跟踪停止)").toUtf8().toStdString();
    for (auto it = entityTable.begin(); it != entityTable.end(); ++it) {
        setBseBaseState(it);
        it->second->state = activate;
        if (it->second->events.empty()) {
            continue;
        }
        std::vector<bool> lineFlags(entityTable.size(), false);
        for (const ScnEvent* ev : it->second->events) {
            // With the clock on whole seconds, an event at 12.4 is still ahead at 12 and takes
            // effect at 13. Stopping here needs the events in ascending time.
            if (ev->time > float(clock)) {
                break;
            }
            if (ev->kind == activate) {
                setBseBaseState(it);
                it->second->state = activate;
            } else if (ev->kind == destroyedKind || ev->kind == killKind) {
                it->second->state = kDestroyed;
                setSwitchSet(it->second->node3d, 1);
            } else if (ev->kind == trackOn || ev->kind == trackOff) {
                size_t index = 0;
                for (auto& n : entityTable) {
                    if (n.first == ev->target) {
                        // The last event up to the clock decides: tracking resumed at 10 and
                        // stopped at 20 gives true at 15 and false at 25.
                        lineFlags[index] = ev->kind == trackOn;
                    }
                    ++index;
                }
            }
        }
        size_t index = 0;
        for (auto target = entityTable.begin(); target != entityTable.end(); ++target, ++index) {
            // Flags no event has set are false, so this also removes lines left over from a later
            // moment after a jump back.
            addOrRemoveTrackLine(it, target, lineFlags[index]);
        }
    }
}

void ScenarioCtrDlg::shipDownInWater()
{
    const double tilt = 0.00034906585039886593; // 0.02 degrees
    size_t i = 0;
    for (auto it = entityTable.begin(); it != entityTable.end(); ++it, ++i) {
        commonFunc::_bseNode* n2 = it->second->node2d;
        commonFunc::_bseNode* n3 = it->second->node3d;
        // An entity that is active again, for instance after a jump back, loses its explosion,
        // depth and tilt at once.
        if (it->second->state != kDestroyed) {
            showNode(n2->explosionNode.get(), 0);
            showNode(n3->explosionNode.get(), 0);
            sinkFlags[i] = false;
            sinkDepths[i] = 0.0;
            n2->modelTransform->setMatrix(osg::Matrix::identity());
            n3->modelTransform->setMatrix(osg::Matrix::identity());
            continue;
        }
        showNode(n2->explosionNode.get(), 1);
        showNode(n3->explosionNode.get(), 1);
        const double r2 = n2->modelNode->getBound().radius();
        const double r3 = n3->modelNode->getBound().radius();
        // The radius is that of modelNode, below modelTransform, so the tilt does not change it. A
        // radius of 80 gives a step of 1 per tick, which ties the pace to the tick rate.
        const double step = r2 / 80.0;
        osg::Vec3d u = n3->modelTransform->getMatrix().getTrans();
        if (u.length2() > 0.0) {
            u.normalize();
        }
        const osg::Vec3d v = -u * step;
        if (sinkDepths[i] > r2) {
            sinkFlags[i] = true;
        } else {
            // The tilt adds up: 80 ticks of 0.02 degrees make 1.6 degrees.
            n2->modelTransform->preMult(osg::Matrix::rotate(tilt, osg::X_AXIS) * osg::Matrix::translate(0, 0, step));
            sinkDepths[i] += step;
        }
        if (sinkDepths[i] > r3) {
            sinkFlags[i] = true;
        } else {
            n3->modelTransform->preMult(osg::Matrix::rotate(tilt, osg::X_AXIS) * osg::Matrix::translate(v));
            sinkDepths[i] += v.length();
        }
    }
}

void ScenarioCtrDlg::updateBseState()
{
    const std::string activate = tr("Activate").toUtf8().toStdString();
    size_t i = 0;
    for (auto it = entityTable.begin(); it != entityTable.end(); ++it, ++i) {
        const std::string& state = it->second->state;
        if (state == activate) {
            setBseBaseState(it);
        } else if (state == kDestroyed) {
            if (sinkFlags[i]) {
                setBseHideState(it);
            }
            // Ships keep their size while they sink. Others shrink at once, and their explosion
            // stays in view until the sink flag hides the whole subtree.
            if (!ScnPosition::isShipCode(it->second->typeCode)) {
                setBseObjSmaller(it);
            }
        }
    }
}

void ScenarioCtrDlg::setBseBaseState(EntityIter it)
{
    setSwitchSet(it->second->node3d, 0);
    for (commonFunc::_bseNode* n : {it->second->node3d, it->second->node2d}) {
        showNode(n->autoTransform.get(), showSolid);
        showNode(n->labelNode.get(), showLabel);
        showNode(n->iconGroup.get(), showIcon);
        showNode(n->trackLineGroup.get(), showTrackLine);
    }
}

void ScenarioCtrDlg::setBseHideState(EntityIter it)
{
    for (commonFunc::_bseNode* n : {it->second->node3d, it->second->node2d}) {
        showNode(n->autoTransform.get(), 0);
        showNode(n->labelNode.get(), 0);
        showNode(n->iconGroup.get(), 0);
        showNode(n->trackLineGroup.get(), 0);
    }
}

void ScenarioCtrDlg::setBseObjSmaller(EntityIter it)
{
    const double s = 0.001f;
    for (commonFunc::_bseNode* n : {it->second->node3d, it->second->node2d}) {
        // Overwrites the tilt shipDownInWater applied in this tick. The model is shrunk, not
        // masked out through autoTransform, because the explosion hangs under that node too.
        n->modelTransform->setMatrix(osg::Matrix::scale(s, s, s));
        showNode(n->labelNode.get(), 0);
        showNode(n->iconGroup.get(), 0);
        showNode(n->trackLineGroup.get(), 0);
    }
}

void ScenarioCtrDlg::setBseDestroyState(EntityIter it)
{
    setSwitchSet(it->second->node3d, 1);
}

void ScenarioCtrDlg::setBseNormalState(EntityIter it)
{
    setSwitchSet(it->second->node3d, 0);
}

void ScenarioCtrDlg::addOrRemoveTrackLine(EntityIter source, EntityIter target, bool add)
{
    LasterToTarget* current = LasterToTarget::current();
    if (!current) {
        return;
    }
    const std::pair<osg::MatrixTransform*, osg::MatrixTransform*> pairs[] = {
        {source->second->node2d->entityTransform.get(), target->second->node2d->entityTransform.get()},
        {source->second->node3d->entityTransform.get(), target->second->node3d->entityTransform.get()}};
    // A line exists in both views, so the two are changed together. Unchanged pairs come through
    // here again on later replays.
    for (const auto& p : pairs) {
        if (add) {
            current->addLine(p.first, p.second);
        } else {
            current->removeLine(p.first, p.second);
        }
    }
}
