#include "session/webrtc/PeerConnection.h"

#include "core/log/Log.h"
#include "session/webrtc/GstDataChannel.h"
#include "session/webrtc/GstDataChannelAttach.h"
#include "session/webrtc/GstRuntime.h"
#include "session/webrtc/GstValueJson.h"
#include "session/webrtc/IceServerUris.h"
#include "session/webrtc/MainThreadQueue.h"
#include "session/webrtc/WebrtcErrors.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

namespace veltra {

namespace {

std::string str(const QString& s) { return s.toStdString(); }

const char* connectionStateName(GstWebRTCPeerConnectionState s) {
    switch (s) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return "new";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return "connecting";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return "connected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return "disconnected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return "failed";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return "closed";
    }
    return "new";
}

const char* signalingStateName(GstWebRTCSignalingState s) {
    switch (s) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE: return "stable";
    case GST_WEBRTC_SIGNALING_STATE_CLOSED: return "closed";
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: return "have-local-offer";
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: return "have-remote-offer";
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER: return "have-local-pranswer";
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER: return "have-remote-pranswer";
    }
    return "stable";
}

std::optional<GstWebRTCSDPType> sdpType(const std::string& type) {
    if (type == "offer") return GST_WEBRTC_SDP_TYPE_OFFER;
    if (type == "answer") return GST_WEBRTC_SDP_TYPE_ANSWER;
    if (type == "pranswer") return GST_WEBRTC_SDP_TYPE_PRANSWER;
    if (type == "rollback") return GST_WEBRTC_SDP_TYPE_ROLLBACK;
    return std::nullopt;
}

// --- closing the ICE agent ------------------------------------------------------------------
//
// A closed peer connection is taken down in the background, in three steps:
// 1. It keeps running for kSettleMs, without anyone listening: the closing of its data
//    channels (SCTP stream resets) settles first. Going to NULL right after a channel was
//    closed crashed webrtcbin's SCTP threads now and then (about once in 400 teardowns).
// 2. The pipeline goes to NULL, then the ICE agent is closed: it sends its TURN servers
//    refreshes with lifetime 0 (the allocations end at once instead of 600 s later) and
//    frees its relay state once their transactions end, about 2 s later since nothing
//    reads the answers any more. Closed while the pipeline still runs, it finishes at
//    once but leaves about 200 KB a peer allocated inside libnice 0.1.21 (measured over
//    100 cycles).
// 3. Pipeline and agent are released. Releasing webrtcbin earlier stops the agent's thread
//    and the close would never finish; a close that takes longer than kCloseLimitMs
//    releases the pipeline anyway.
// libnice reports back in the main context of the thread that asked; a private context,
// iterated by a timer while closes are under way, serves on every platform (Qt's event
// loop need not be GLib's).
class AgentCloser {
public:
    static constexpr qint64 kSettleMs = 100;
    static constexpr qint64 kCloseLimitMs = 10000;

    static AgentCloser& instance() {
        // Never destroyed: allocations still being released at exit are left to the OS,
        // and no timer outlives the application object it needs.
        static AgentCloser* closer = new AgentCloser;
        return *closer;
    }

    // Takes the references to the pipeline and to its agent (which may be null).
    void close(NiceAgent* agent, GstElement* pipeline) {
        auto* job = new Job{pipeline, agent};
        job->started.start();
        m_jobs.push_back(job);
        if (!m_timer.isActive()) m_timer.start();
    }

    int pending() const { return int(m_jobs.size()); }

private:
    struct Job {
        GstElement* pipeline;
        NiceAgent* agent;
        QElapsedTimer started;
        bool stopped = false;  // in NULL, the agent closing
    };

    AgentCloser() : m_context(g_main_context_new()) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            while (g_main_context_iteration(m_context, FALSE)) {
            }
            for (Job* job : std::vector<Job*>(m_jobs)) {
                if (!job->stopped && job->started.elapsed() >= kSettleMs) stop(job);
                else if (job->started.elapsed() > kCloseLimitMs) releasePipeline(job);
            }
            if (m_jobs.empty()) m_timer.stop();
        });
    }

    void stop(Job* job) {
        job->stopped = true;
        gst_element_set_state(job->pipeline, GST_STATE_NULL);
        if (!job->agent) {
            releasePipeline(job);
            delete job;
            return;
        }
        g_main_context_push_thread_default(m_context);
        nice_agent_close_async(job->agent, &AgentCloser::onClosed, job);
        g_main_context_pop_thread_default(m_context);
    }

    // Leaves the job itself to libnice's callback, which may still come.
    void releasePipeline(Job* job) {
        if (!job->pipeline) return;
        gst_object_unref(job->pipeline);
        job->pipeline = nullptr;
        std::erase(m_jobs, job);
    }

    static void onClosed(GObject*, GAsyncResult*, gpointer data) {
        auto* job = static_cast<Job*>(data);
        instance().releasePipeline(job);
        g_object_unref(job->agent);
        delete job;
    }

    GMainContext* m_context;
    QTimer m_timer;
    std::vector<Job*> m_jobs;  // pipelines not released yet
};

}  // namespace

struct PeerConnection::Impl {
    using Link = std::shared_ptr<MainThreadLink<Impl>>;

    struct Result {
        bool ok = false;
        std::string error;
        SessionDescription description;
        json::value stats;
    };
    enum class ReplyKind { Offer, Answer, Plain, Stats };
    struct PromiseContext {
        Link link;
        quint64 id;
        ReplyKind kind;
    };

    PeerConnection* q;
    Link link = std::make_shared<MainThreadLink<Impl>>();
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    std::vector<gulong> handlers;
    QString error;
    QString connectionState = QStringLiteral("new");
    QString signalingState = QStringLiteral("stable");
    std::map<quint64, std::function<void(Result)>> pending;
    quint64 nextId = 1;
    std::vector<QPointer<GstDataChannel>> channels;
    // Descriptions as handed to webrtcbin: candidates need their mids and ufrags before
    // webrtcbin has confirmed them.
    std::string localSdp;
    std::string remoteSdp;
    bool closed = false;

    explicit Impl(PeerConnection* owner) : q(owner) { link->target = this; }

    bool usable() const { return webrtc && !closed; }

    quint64 addPending(std::function<void(Result)> settle) {
        const quint64 id = nextId++;
        pending.emplace(id, std::move(settle));
        return id;
    }

    void settle(quint64 id, Result result) {
        auto it = pending.find(id);
        if (it == pending.end()) return;
        auto fn = std::move(it->second);
        pending.erase(it);
        fn(std::move(result));
    }

    GstPromise* promise(quint64 id, ReplyKind kind) {
        return gst_promise_new_with_change_func(&Impl::onPromise, new PromiseContext{link, id, kind},
                                                [](gpointer p) { delete static_cast<PromiseContext*>(p); });
    }

    // --- callbacks: GStreamer threads; copy and queue ----------------------------------------

    static Result readReply(GstPromise* promise, ReplyKind kind) {
        Result r;
        if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
            r.error = "interrupted";
            return r;
        }
        const GstStructure* reply = gst_promise_get_reply(promise);
        if (reply && gst_structure_has_field(reply, "error")) {
            GError* e = nullptr;
            gst_structure_get(reply, "error", G_TYPE_ERROR, &e, nullptr);
            r.error = e && e->message ? e->message : "error";
            g_clear_error(&e);
            return r;
        }
        if (kind == ReplyKind::Offer || kind == ReplyKind::Answer) {
            const char* field = kind == ReplyKind::Offer ? "offer" : "answer";
            GstWebRTCSessionDescription* desc = nullptr;
            if (!reply || !gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr) || !desc) {
                r.error = std::string("no ") + field;
                return r;
            }
            gchar* text = gst_sdp_message_as_text(desc->sdp);
            r.description.type = gst_webrtc_sdp_type_to_string(desc->type);
            r.description.sdp = text ? text : "";
            g_free(text);
            gst_webrtc_session_description_free(desc);
        } else if (kind == ReplyKind::Stats) {
            r.stats = reply ? json::value(gstStructureToJson(reply)) : json::value(json::object{});
        }
        r.ok = true;
        return r;
    }

    static void onPromise(GstPromise* promise, gpointer data) {
        auto* ctx = static_cast<PromiseContext*>(data);
        Result r = readReply(promise, ctx->kind);
        const quint64 id = ctx->id;
        queueOnMainThread(ctx->link, [id, r = std::move(r)](Impl& impl) mutable { impl.settle(id, std::move(r)); });
    }

    static const Link& linkOf(gpointer data) { return *static_cast<Link*>(data); }

    static void onConnectionState(GstElement* element, GParamSpec*, gpointer data) {
        GstWebRTCPeerConnectionState s = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
        g_object_get(element, "connection-state", &s, nullptr);
        const QString name = QString::fromLatin1(connectionStateName(s));
        queueOnMainThread(linkOf(data), [name](Impl& impl) {
            if (impl.connectionState == name) return;
            impl.connectionState = name;
            Q_EMIT impl.q->connectionStateChanged(name);
        });
    }

    static void onSignalingState(GstElement* element, GParamSpec*, gpointer data) {
        GstWebRTCSignalingState s = GST_WEBRTC_SIGNALING_STATE_STABLE;
        g_object_get(element, "signaling-state", &s, nullptr);
        const QString name = QString::fromLatin1(signalingStateName(s));
        queueOnMainThread(linkOf(data), [name](Impl& impl) {
            if (impl.signalingState == name) return;
            impl.signalingState = name;
            Q_EMIT impl.q->signalingStateChanged(name);
        });
    }

    static void onNegotiationNeeded(GstElement*, gpointer data) {
        queueOnMainThread(linkOf(data), [](Impl& impl) { Q_EMIT impl.q->negotiationNeeded(); });
    }

    static void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
        const QString text = QString::fromUtf8(candidate ? candidate : "");
        queueOnMainThread(linkOf(data), [mline, text](Impl& impl) { impl.emitLocalCandidate(int(mline), text); });
    }

    static void onDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
        // Connected here, on webrtcbin's thread, before the channel can deliver anything.
        auto attachment = GstDataChannelAccess::attach(channel);
        queueOnMainThread(linkOf(data), [attachment](Impl& impl) mutable {
            GstDataChannel* ch = GstDataChannelAccess::create(std::move(attachment), impl.q);
            impl.channels.emplace_back(ch);
            Q_EMIT impl.q->dataChannel(ch);
        });
    }

    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_WARNING) return GST_BUS_PASS;
        GError* e = nullptr;
        gchar* debug = nullptr;
        if (type == GST_MESSAGE_ERROR)
            gst_message_parse_error(message, &e, &debug);
        else
            gst_message_parse_warning(message, &e, &debug);
        const QString text = QString::fromUtf8(e && e->message ? e->message : "pipeline error");
        const std::string details = debug ? debug : "";
        g_clear_error(&e);
        g_free(debug);
        const bool isError = type == GST_MESSAGE_ERROR;
        queueOnMainThread(linkOf(data), [text, details, isError](Impl& impl) {
            json::object record{{"error", str(text)}, {"details", details}};
            if (isError) {
                Log::error("webrtc:gst:error", std::move(record));
                Q_EMIT impl.q->pipelineError(text);
            } else {
                Log::debug("webrtc:gst:warning", std::move(record));
            }
        });
        return GST_BUS_DROP;
    }

    static void freeLink(gpointer data, GClosure*) { delete static_cast<Link*>(data); }

    template <typename F>
    void connectSignal(const char* signal, F callback) {
        handlers.push_back(
            g_signal_connect_data(webrtc, signal, G_CALLBACK(callback), new Link(link), &Impl::freeLink, GConnectFlags(0)));
    }

    // --- main thread -------------------------------------------------------------------------

    void emitLocalCandidate(int mline, const QString& text) {
        IceCandidate c;
        c.candidate = str(text);
        c.sdpMLineIndex = mline;
        const auto mids = sdp::mids(localSdp);
        if (mline >= 0 && std::size_t(mline) < mids.size() && !mids[std::size_t(mline)].empty())
            c.sdpMid = mids[std::size_t(mline)];
        const std::string ufrag = sdp::iceUfrag(localSdp);
        if (!ufrag.empty()) c.usernameFragment = ufrag;
        Q_EMIT q->localCandidate(c);
    }

    PCancelable<void> setDescription(const char* signal, const SessionDescription& description, bool local) {
        PCancelable<void> out;
        if (!usable()) {
            out.reject(PeerConnectionError("Peer connection is closed"));
            return out;
        }
        const auto type = sdpType(description.type);
        GstSDPMessage* message = nullptr;
        if (!type || gst_sdp_message_new_from_text(description.sdp.c_str(), &message) != GST_SDP_OK) {
            if (message) gst_sdp_message_free(message);
            out.reject(PeerConnectionError("Invalid session description"));
            return out;
        }
        (local ? localSdp : remoteSdp) = description.sdp;
        const quint64 id = addPending([out](Result r) {
            if (r.ok)
                out.resolve();
            else
                out.reject(PeerConnectionError(r.error));
        });
        GstWebRTCSessionDescription* desc = gst_webrtc_session_description_new(*type, message);
        GstPromise* p = promise(id, ReplyKind::Plain);
        g_signal_emit_by_name(webrtc, signal, desc, p);
        gst_promise_unref(p);
        gst_webrtc_session_description_free(desc);
        return out;
    }

    PCancelable<SessionDescription> create(const char* signal, ReplyKind kind) {
        PCancelable<SessionDescription> out;
        if (!usable()) {
            out.reject(PeerConnectionError("Peer connection is closed"));
            return out;
        }
        const quint64 id = addPending([out](Result r) {
            if (r.ok)
                out.resolve(std::move(r.description));
            else
                out.reject(PeerConnectionError(r.error));
        });
        GstPromise* p = promise(id, kind);
        g_signal_emit_by_name(webrtc, signal, nullptr, p);
        gst_promise_unref(p);
        return out;
    }

    void close() {
        if (closed) return;
        closed = true;
        link->target = nullptr;
        for (const QPointer<GstDataChannel>& ch : channels)
            if (ch) GstDataChannelAccess::detach(ch.data());
        if (webrtc) {
            for (gulong id : handlers) g_signal_handler_disconnect(webrtc, id);
            handlers.clear();
        }
        if (pipeline) {
            GstBus* bus = gst_element_get_bus(pipeline);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);

            NiceAgent* agent = nullptr;
            GObject* ice = nullptr;
            g_object_get(webrtc, "ice-agent", &ice, nullptr);
            if (ice && g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
                g_object_get(ice, "agent", &agent, nullptr);
            if (ice) g_object_unref(ice);

            AgentCloser::instance().close(agent, pipeline);  // stops and releases it in the background
            pipeline = nullptr;
            webrtc = nullptr;
        }
        auto waiting = std::exchange(pending, {});
        for (auto& [id, settleFn] : waiting) {
            Result r;
            r.error = "Peer connection is closed";
            settleFn(std::move(r));
        }
        connectionState = QStringLiteral("closed");
    }
};

PeerConnection::PeerConnection(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

PeerConnection::~PeerConnection() { d->close(); }

bool PeerConnection::open(const PeerConnectionConfig& config) {
    if (d->pipeline || d->closed) {
        d->error = QStringLiteral("already opened");
        return false;
    }
    if (!ensureGstWebrtc(&d->error)) return false;
    d->pipeline = gst_pipeline_new(nullptr);
    d->webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!d->pipeline || !d->webrtc || !gst_bin_add(GST_BIN(d->pipeline), d->webrtc)) {
        if (d->webrtc && !GST_OBJECT_PARENT(d->webrtc)) gst_object_unref(d->webrtc);
        if (d->pipeline) gst_object_unref(d->pipeline);
        d->pipeline = d->webrtc = nullptr;
        d->error = QStringLiteral("cannot create webrtcbin");
        return false;
    }

    const IceServerUris uris = iceServerUris(config.iceServers);
    if (!uris.skipped.isEmpty())
        Log::debug("webrtc:ice:servers:skipped", [&] {
            json::array list;
            for (const QString& s : uris.skipped) list.emplace_back(str(s));
            return json::value(json::object{{"skipped", std::move(list)}});
        });
    g_object_set(d->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "ice-transport-policy",
                 config.iceTransportPolicy == QLatin1String("relay") ? GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY
                                                                     : GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL,
                 nullptr);
    if (!uris.stunServer.isEmpty()) g_object_set(d->webrtc, "stun-server", uris.stunServer.toUtf8().constData(), nullptr);
    for (const QString& turn : uris.turnServers) {
        gboolean added = FALSE;
        g_signal_emit_by_name(d->webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
        if (!added) Log::warn("webrtc:ice:turn:refused", json::object{{"index", uris.turnServers.indexOf(turn)}});
    }

    GstBus* bus = gst_element_get_bus(d->pipeline);
    gst_bus_set_sync_handler(bus, &Impl::onBusMessage, new Impl::Link(d->link),
                             [](gpointer p) { delete static_cast<Impl::Link*>(p); });
    gst_object_unref(bus);

    d->connectSignal("notify::connection-state", &Impl::onConnectionState);
    d->connectSignal("notify::signaling-state", &Impl::onSignalingState);
    d->connectSignal("on-negotiation-needed", &Impl::onNegotiationNeeded);
    d->connectSignal("on-ice-candidate", &Impl::onIceCandidate);
    d->connectSignal("on-data-channel", &Impl::onDataChannel);

    if (gst_element_set_state(d->pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        d->error = QStringLiteral("webrtcbin refused the READY state");
        d->close();
        return false;
    }
    return true;
}

bool PeerConnection::start() {
    if (!d->usable()) return false;
    if (gst_element_set_state(d->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        d->error = QStringLiteral("webrtcbin refused the PLAYING state");
        return false;
    }
    return true;
}

QString PeerConnection::errorString() const { return d->error; }

GstDataChannel* PeerConnection::createDataChannel(const QString& label) {
    if (!d->usable()) return nullptr;
    GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, TRUE, nullptr);
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(d->webrtc, "create-data-channel", label.toUtf8().constData(), options, &channel);
    gst_structure_free(options);
    if (!channel) return nullptr;
    auto attachment = GstDataChannelAccess::attach(channel);
    gst_object_unref(channel);  // the attachment holds its own reference
    GstDataChannel* ch = GstDataChannelAccess::create(std::move(attachment), this);
    d->channels.emplace_back(ch);
    return ch;
}

PCancelable<SessionDescription> PeerConnection::createOffer() { return d->create("create-offer", Impl::ReplyKind::Offer); }

PCancelable<SessionDescription> PeerConnection::createAnswer() {
    return d->create("create-answer", Impl::ReplyKind::Answer);
}

PCancelable<void> PeerConnection::setLocalDescription(const SessionDescription& description) {
    return d->setDescription("set-local-description", description, true);
}

PCancelable<void> PeerConnection::setRemoteDescription(const SessionDescription& description) {
    return d->setDescription("set-remote-description", description, false);
}

PCancelable<void> PeerConnection::setRemoteDescription(const json::value& description) {
    std::string reason;
    const auto parsed = parseSessionDescription(description, &reason);
    if (!parsed) return PCancelable<void>::rejected(PeerConnectionError(BasicError::withDetail("Invalid session description", reason)));
    return setRemoteDescription(*parsed);
}

PCancelable<void> PeerConnection::addIceCandidate(const json::value& value) {
    if (!d->usable()) return PCancelable<void>::rejected(PeerConnectionError("Peer connection is closed"));
    std::string reason;
    const auto candidate = parseIceCandidate(value, &reason);
    if (!candidate) return PCancelable<void>::rejected(PeerConnectionError(BasicError::withDetail("Invalid candidate", reason)));
    if (d->remoteSdp.empty()) return PCancelable<void>::rejected(PeerConnectionError("No remote description"));
    const std::string remoteUfrag = sdp::iceUfrag(d->remoteSdp);
    std::string ufrag = candidate->usernameFragment.value_or(sdp::candidateUfrag(candidate->candidate));
    if (!ufrag.empty() && !remoteUfrag.empty() && ufrag != remoteUfrag)
        return PCancelable<void>::rejected(PeerConnectionError("Unknown username fragment"));
    const auto mids = sdp::mids(d->remoteSdp);
    int mline = -1;
    if (candidate->sdpMLineIndex) {
        mline = *candidate->sdpMLineIndex;
    } else {
        for (std::size_t i = 0; i < mids.size(); ++i)
            if (mids[i] == *candidate->sdpMid) mline = int(i);
    }
    if (mline < 0 || std::size_t(mline) >= mids.size())
        return PCancelable<void>::rejected(PeerConnectionError("Unknown m-line"));
    g_signal_emit_by_name(d->webrtc, "add-ice-candidate", guint(mline), candidate->candidate.c_str());
    return PCancelable<void>::resolved();
}

PCancelable<json::value> PeerConnection::getStats() {
    PCancelable<json::value> out;
    if (!d->usable()) {
        out.reject(PeerConnectionError("Peer connection is closed"));
        return out;
    }
    const quint64 id = d->addPending([out](Impl::Result r) {
        if (r.ok)
            out.resolve(std::move(r.stats));
        else
            out.reject(PeerConnectionError(r.error));
    });
    GstPromise* p = d->promise(id, Impl::ReplyKind::Stats);
    g_signal_emit_by_name(d->webrtc, "get-stats", nullptr, p);
    gst_promise_unref(p);
    return out;
}

QString PeerConnection::connectionState() const { return d->connectionState; }
QString PeerConnection::signalingState() const { return d->signalingState; }
bool PeerConnection::hasRemoteDescription() const { return !d->remoteSdp.empty(); }
std::string PeerConnection::remoteUfrag() const { return sdp::iceUfrag(d->remoteSdp); }
std::string PeerConnection::localUfrag() const { return sdp::iceUfrag(d->localSdp); }
void PeerConnection::close() { d->close(); }
bool PeerConnection::isClosed() const { return d->closed; }
int PeerConnection::closingCount() { return AgentCloser::instance().pending(); }

}  // namespace veltra
