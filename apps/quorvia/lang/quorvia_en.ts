<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AirPlane</name>
    <message>
        <source>机型：</source>
        <translation>Type: </translation>
    </message>
    <message>
        <source>属性信息[distance time]</source>
        <translation>Flight[distance time]</translation>
    </message>
    <message>
        <source>实时信息[lng lat alt]</source>
        <translation>Position[lng lat alt]</translation>
    </message>
</context>
<context>
    <name>ViewPointDialog</name>
    <message>
        <source>视点设置</source>
        <translation>View Point</translation>
    </message>
    <message>
        <source>视点观察方式切换</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>地球操作器</source>
        <translation>Globe</translation>
    </message>
    <message>
        <source>轨迹球</source>
        <translation>Trackball</translation>
    </message>
    <message>
        <source>视点跟随实体</source>
        <translation>Follow an entity</translation>
    </message>
    <message>
        <source>所属方：</source>
        <translation>Side:</translation>
    </message>
    <message>
        <source>红方</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>蓝方</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>观察方位：</source>
        <translation>Look from:</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>前</source>
        <translation>Front</translation>
    </message>
    <message>
        <source>后</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>实体类型：</source>
        <translation>Entity types:</translation>
    </message>
    <message>
        <source>实体列表：</source>
        <translation>Entities:</translation>
    </message>
</context>
<context>
    <name>ScenarioCtrDlg</name>
    <message>
        <source>速率:</source>
        <translation>Rate:</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>正在加载数据...</source>
        <translation>Loading data...</translation>
    </message>
</context>
<context>
    <name>PlaceModelDialog</name>
    <message>
        <source>浏览...</source>
        <translation>Browse...</translation>
    </message>
</context>
</TS>
