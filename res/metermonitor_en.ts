<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CCommSettingsDlg</name>
    <message>
        <source>通讯设置</source>
        <translation>Line settings</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>1200bps</source>
        <translation>1200bps</translation>
    </message>
    <message>
        <source>2400bps</source>
        <translation>2400bps</translation>
    </message>
    <message>
        <source>4800bps</source>
        <translation>4800bps</translation>
    </message>
    <message>
        <source>9600bps</source>
        <translation>9600bps</translation>
    </message>
    <message>
        <source>19200bps</source>
        <translation>19200bps</translation>
    </message>
    <message>
        <source>串口选择</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>COM：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>None</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>确    定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>退    出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>CMeterMonitorDlg</name>
    <message>
        <source>Korvex智能电力检测仪---Brenmark(Ver2.0)</source>
        <translation>Korvex Intelligent Power Meter---Brenmark (Ver2.0)</translation>
    </message>
    <message>
        <source>子机地址</source>
        <translation>Slave address</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Static</translation>
    </message>
    <message>
        <source>通讯指示灯</source>
        <translation>Link lamp</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>刷新Urg值</source>
        <translation>Refresh Urg</translation>
    </message>
    <message>
        <source>读取系统参数</source>
        <translation>Read system parameters</translation>
    </message>
    <message>
        <source>基本数据</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>  合相</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>A相/CA线</source>
        <translation>Phase A / line CA</translation>
    </message>
    <message>
        <source>B相/AB线</source>
        <translation>Phase B / line AB</translation>
    </message>
    <message>
        <source>C相/BC线</source>
        <translation>Phase C / line BC</translation>
    </message>
    <message>
        <source>相 电 压</source>
        <translation>Phase voltage</translation>
    </message>
    <message>
        <source>线 电 压</source>
        <translation>Line voltage</translation>
    </message>
    <message>
        <source>相 电 流</source>
        <translation>Phase current</translation>
    </message>
    <message>
        <source>有功功率</source>
        <translation>Active power</translation>
    </message>
    <message>
        <source>无功功率</source>
        <translation>Reactive power</translation>
    </message>
    <message>
        <source>视在功率</source>
        <translation>Apparent power</translation>
    </message>
    <message>
        <source>功率因数</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>频    率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>零序电流</source>
        <translation>Zero-sequence current</translation>
    </message>
    <message>
        <source>电能数据</source>
        <translation>Energy</translation>
    </message>
    <message>
        <source>正向有功电能</source>
        <translation>Import active energy</translation>
    </message>
    <message>
        <source>负向有功电能</source>
        <translation>Export active energy</translation>
    </message>
    <message>
        <source>正向无功电能</source>
        <translation>Import reactive energy</translation>
    </message>
    <message>
        <source>负向无功电能</source>
        <translation>Export reactive energy</translation>
    </message>
    <message>
        <source>发送帧:</source>
        <translation>Sent frame:</translation>
    </message>
    <message>
        <source>接收帧:</source>
        <translation>Received frame:</translation>
    </message>
    <message>
        <source>轮询地址</source>
        <translation>Scan addresses</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>更改子机地址</source>
        <translation>Change address</translation>
    </message>
    <message>
        <source>通讯设置</source>
        <translation>Line settings</translation>
    </message>
    <message>
        <source>仪表设置</source>
        <translation>Meter settings</translation>
    </message>
    <message>
        <source>电能清零</source>
        <translation>Clear energy</translation>
    </message>
    <message>
        <source>修改精度</source>
        <translation>Accuracy class</translation>
    </message>
    <message>
        <source>出厂初始化</source>
        <translation>Factory reset</translation>
    </message>
    <message>
        <source>退  出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>CMeterSettingsDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>ＰＴ</source>
        <translation>PT</translation>
    </message>
    <message>
        <source>ＣＴ</source>
        <translation>CT</translation>
    </message>
    <message>
        <source>3相4线(非平衡)</source>
        <translation>3-phase 4-wire (unbalanced)</translation>
    </message>
    <message>
        <source>单相2线</source>
        <translation>1-phase 2-wire</translation>
    </message>
    <message>
        <source>3相3线(非平衡)</source>
        <translation>3-phase 3-wire (unbalanced)</translation>
    </message>
    <message>
        <source>3相3线(平衡)</source>
        <translation>3-phase 3-wire (balanced)</translation>
    </message>
    <message>
        <source>单相3线</source>
        <translation>1-phase 3-wire</translation>
    </message>
    <message>
        <source>3相4线(平衡)</source>
        <translation>3-phase 4-wire (balanced)</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>CSlaveAddressDlg</name>
    <message>
        <source>更改子机地址</source>
        <translation>Change slave address</translation>
    </message>
    <message>
        <source>更改子机地址：</source>
        <translation>New slave address:</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>Korvex智能电力检测仪---Brenmark(Ver2.0)</source>
        <translation>Korvex Intelligent Power Meter---Brenmark (Ver2.0)</translation>
    </message>
    <message>
        <source>串行口: %s <byte value="xd"/>
<byte value="xd"/>
波特率: %d <byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Port: %s <byte value="xd"/>
<byte value="xd"/>
Baud rate: %d <byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>串行口:%s<byte value="xd"/>
<byte value="xd"/>
波特率:%d<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Port:%s<byte value="xd"/>
<byte value="xd"/>
Baud rate:%d<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>校验位:无校验</source>
        <translation>Parity: none</translation>
    </message>
    <message>
        <source>校验位:奇校验</source>
        <translation>Parity: odd</translation>
    </message>
    <message>
        <source>校验位:偶校验</source>
        <translation>Parity: even</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>0.5级</source>
        <translation>Class 0.5</translation>
    </message>
    <message>
        <source>0.2级</source>
        <translation>Class 0.2</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>欠压</source>
        <translation>Undervoltage</translation>
    </message>
    <message>
        <source>过压</source>
        <translation>Overvoltage</translation>
    </message>
    <message>
        <source>欠流</source>
        <translation>Undercurrent</translation>
    </message>
    <message>
        <source>过流</source>
        <translation>Overcurrent</translation>
    </message>
    <message>
        <source>改变波特率成功</source>
        <translation>Baud rate changed</translation>
    </message>
    <message>
        <source>改变波特率不成功</source>
        <translation>Changing the baud rate failed</translation>
    </message>
    <message>
        <source>改变校验方式成功</source>
        <translation>Parity changed</translation>
    </message>
    <message>
        <source>改变校验方式不成功</source>
        <translation>Changing the parity failed</translation>
    </message>
    <message>
        <source>设置PT不成功</source>
        <translation>Setting PT failed</translation>
    </message>
    <message>
        <source>设置CT不成功</source>
        <translation>Setting CT failed</translation>
    </message>
    <message>
        <source>设置接线方式不成功</source>
        <translation>Setting the wiring mode failed</translation>
    </message>
    <message>
        <source>设置仪表参数成功</source>
        <translation>Meter parameters set</translation>
    </message>
    <message>
        <source>地址更新不成功</source>
        <translation>Changing the address failed</translation>
    </message>
    <message>
        <source>仪表初始设置成功!</source>
        <translation>Meter reset to factory settings!</translation>
    </message>
    <message>
        <source>仪表初始设置不成功!</source>
        <translation>Factory reset of the meter failed!</translation>
    </message>
    <message>
        <source>读取不成功</source>
        <translation>Reading failed</translation>
    </message>
    <message>
        <source>更新成功</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>改变校验方式不成功
本机串口已改为无校验</source>
        <translation>Changing the parity failed
This computer&apos;s port now uses no parity</translation>
    </message>
    <message>
        <source>改变校验方式不成功
本机串口已改为奇校验</source>
        <translation>Changing the parity failed
This computer&apos;s port now uses odd parity</translation>
    </message>
    <message>
        <source>改变校验方式不成功
本机串口已改为偶校验</source>
        <translation>Changing the parity failed
This computer&apos;s port now uses even parity</translation>
    </message>
    <message>
        <source>仅更改本机串口</source>
        <translation>This computer&apos;s port only</translation>
    </message>
    <message>
        <source>出厂初始化将改写仪表的设置：地址改为 1，波特率改为 9600，无校验，接线方式改为 3相4线(非平衡)，并清除四项电能累计值，清除后无法恢复。
本机串口随后也改为 9600bps、无校验。

确定要初始化吗？</source>
        <translation>A factory reset rewrites the meter&apos;s settings: address 1, 9600 baud, no parity, wiring 3-phase 4-wire (unbalanced), and clears the four energy totals, which cannot be restored.
This computer&apos;s port then changes to 9600bps, no parity as well.

Reset the meter to factory settings?</translation>
    </message>
    <message>
        <source>修改精度将把仪表的精度等级改为 %s。

确定要修改吗？</source>
        <translation>This sets the meter&apos;s accuracy class to %s.

Change the accuracy class?</translation>
    </message>
    <message>
        <source>电能清零将永久清除仪表中的正向有功、负向有功、正向无功、负向无功四项电能累计值，清除后无法恢复。

确定要清零吗？</source>
        <translation>Clearing the energy erases the meter&apos;s four energy totals (import and export, active and reactive) for good; they cannot be restored.

Clear the energy totals?</translation>
    </message>
    <message>
        <source>请输入一个整数，或选择一个串行口设备。</source>
        <translation>Please enter a whole number, or choose a serial port device.</translation>
    </message>
    <message>
        <source>请输入一个介于 %u 和 %u 之间的整数。</source>
        <translation>Please enter a whole number between %u and %u.</translation>
    </message>
    <message>
        <source>无法打开串行口 %s：没有访问权限。
请把当前用户加入 dialout 组（sudo usermod -aG dialout $USER），重新登录后再试。</source>
        <translation>Cannot open serial port %s: permission denied.
Add your user to the dialout group (sudo usermod -aG dialout $USER), log in again and retry.</translation>
    </message>
    <message>
        <source>无法打开串行口 %s：该串行口正被其他程序占用。
请关闭占用它的程序后再试。</source>
        <translation>Cannot open serial port %s: another program is using it.
Close that program and try again.</translation>
    </message>
    <message>
        <source>串行口 %s 不接受通讯参数 %s。
请选择其他波特率或校验方式。</source>
        <translation>Serial port %s does not accept the line settings %s.
Choose another baud rate or parity.</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>系统错误代码 %d</source>
        <translation>system error code %d</translation>
    </message>
    <message>
        <source>输入输出错误</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>这不是一个串行口设备</source>
        <translation>this is not a serial port device</translation>
    </message>
    <message>
        <source>数据在规定时间内没有发出</source>
        <translation>the data was not sent in time</translation>
    </message>
    <message>
        <source>%s (上次)</source>
        <translation>%s (last used)</translation>
    </message>
    <message>
        <source>%s（USB 转换器 %s）</source>
        <translation>%s (USB adapter %s)</translation>
    </message>
    <message>
        <source>%s（USB 转换器）</source>
        <translation>%s (USB adapter)</translation>
    </message>
    <message>
        <source>%s（串行口 %d）</source>
        <translation>%s (serial port %d)</translation>
    </message>
    <message>
        <source>无法启动模拟仪表：%s
请在“通讯设置”中选择一个真实的串行口。</source>
        <translation>Cannot start the simulated meter: %s
Choose a real serial port in &quot;Line settings&quot;.</translation>
    </message>
    <message>
        <source>Korvex智能电力检测仪 监测程序：三相电力仪表的 Modbus RTU 主站（RS-485）。</source>
        <translation>Korvex Intelligent Power Meter monitor: the Modbus RTU master of a three-phase power meter (RS-485).</translation>
    </message>
    <message>
        <source>演示模式：在程序内启动模拟仪表，并在通讯设置中预选它的设备。</source>
        <translation>Demo mode: start a simulated meter inside the program and preset its device in the line settings.</translation>
    </message>
    <message>
        <source>串行口</source>
        <translation>port</translation>
    </message>
    <message>
        <source>预选波特率：1200、2400、4800、9600 或 19200。</source>
        <translation>Preset the baud rate: 1200, 2400, 4800, 9600 or 19200.</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>baud</translation>
    </message>
    <message>
        <source>预选校验位：none（无校验）、odd（奇校验）或 even（偶校验）。</source>
        <translation>Preset the parity: none, odd or even.</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>界面语言：zh（中文，默认）或 en（英文）。</source>
        <translation>Language of the user interface: zh (Chinese, the default) or en (English).</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>language</translation>
    </message>
    <message>
        <source>按上次记住的串行口、波特率和校验位预选通讯设置。</source>
        <translation>Preset the port, baud rate and parity the last run used.</translation>
    </message>
    <message>
        <source>维护模式：提供“维护”菜单（修改精度、出厂初始化）。</source>
        <translation>Service mode: offer the Maintenance menu (accuracy class, factory reset).</translation>
    </message>
    <message>
        <source>显示本帮助后退出。</source>
        <translation>Show this help and exit.</translation>
    </message>
    <message>
        <source>显示版本号后退出。</source>
        <translation>Show the version and exit.</translation>
    </message>
    <message>
        <source>用法：%s [选项]</source>
        <translation>Usage: %s [options]</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>语言 %s 无效：只能是 zh 或 en。</source>
        <translation>Invalid language %s: only zh or en.</translation>
    </message>
    <message>
        <source>波特率 %s 无效：只能是 1200、2400、4800、9600 或 19200。</source>
        <translation>Invalid baud rate %s: only 1200, 2400, 4800, 9600 or 19200.</translation>
    </message>
    <message>
        <source>校验位 %s 无效：只能是 none、odd 或 even。</source>
        <translation>Invalid parity %s: only none, odd or even.</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>通讯监视(&amp;T)</source>
        <translation>&amp;Traffic</translation>
    </message>
    <message>
        <source>趋势图(&amp;G)</source>
        <translation>Trend &amp;graph</translation>
    </message>
    <message>
        <source>记录(&amp;L)</source>
        <translation>&amp;Log</translation>
    </message>
    <message>
        <source>开始记录到文件(&amp;S)…</source>
        <translation>&amp;Start logging to a file…</translation>
    </message>
    <message>
        <source>停止记录(&amp;E)</source>
        <translation>Sto&amp;p logging</translation>
    </message>
    <message>
        <source>最后应答：%s</source>
        <translation>Last reply: %s</translation>
    </message>
    <message>
        <source>最后应答：无</source>
        <translation>Last reply: none</translation>
    </message>
    <message>
        <source>串行口未打开</source>
        <translation>Port not open</translation>
    </message>
    <message>
        <source>轮询未运行</source>
        <translation>Not polling</translation>
    </message>
    <message>
        <source>等待应答</source>
        <translation>Waiting for a reply</translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>Line healthy</translation>
    </message>
    <message>
        <source>%s；上次失败：%s</source>
        <translation>%s; last failure: %s</translation>
    </message>
    <message>
        <source>正在记录：%s</source>
        <translation>Logging to: %s</translation>
    </message>
    <message>
        <source>通讯正常：上一次轮询收到了测量数据</source>
        <translation>Line healthy: the last poll received measurements</translation>
    </message>
    <message>
        <source>通讯失败：上一次轮询没有收到测量数据</source>
        <translation>Line failing: the last poll received no measurements</translation>
    </message>
    <message>
        <source>没有轮询：轮询未运行或串行口未打开</source>
        <translation>Not polling: polling is stopped or the port is closed</translation>
    </message>
    <message>
        <source>%s：%s</source>
        <translation>%s: %s</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>收到数据，但没有有效的帧</source>
        <translation>Bytes but no valid frame</translation>
    </message>
    <message>
        <source>应答不完整</source>
        <translation>A reply cut short</translation>
    </message>
    <message>
        <source>应答的 CRC 校验错误</source>
        <translation>A reply with a bad CRC</translation>
    </message>
    <message>
        <source>收到地址 %d 的应答</source>
        <translation>A reply from address %d</translation>
    </message>
    <message>
        <source>仪表返回异常 %d（%s）</source>
        <translation>Exception %d (%s)</translation>
    </message>
    <message>
        <source>只收到本机发出的请求（回波）</source>
        <translation>Only our own request came back (the adapter echoes)</translation>
    </message>
    <message>
        <source>串行口出错</source>
        <translation>Port error</translation>
    </message>
    <message>
        <source>请检查接线、子机地址和仪表电源</source>
        <translation>check the wiring, the slave address and the meter&apos;s power</translation>
    </message>
    <message>
        <source>请检查波特率和校验位</source>
        <translation>check the baud rate and the parity</translation>
    </message>
    <message>
        <source>请检查接线和干扰（屏蔽、终端电阻）</source>
        <translation>check the wiring and interference (shielding, termination resistor)</translation>
    </message>
    <message>
        <source>请检查子机地址</source>
        <translation>check the slave address</translation>
    </message>
    <message>
        <source>仪表拒绝了这个请求</source>
        <translation>the meter refused this request</translation>
    </message>
    <message>
        <source>请检查转换器的收发切换和 A、B 接线</source>
        <translation>check the adapter&apos;s transmit/receive switching and the A and B wiring</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>server device failure</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>acknowledge</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>server device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
    <message>
        <source>通讯监视</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>received</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>discarded</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>verdict</translation>
    </message>
    <message>
        <source>在偏移 %d 处找到应答</source>
        <translation>reply found at offset %d</translation>
    </message>
    <message>
        <source>未检查</source>
        <translation>not examined</translation>
    </message>
    <message>
        <source>共 %d 次交换</source>
        <translation>%d exchanges</translation>
    </message>
    <message>
        <source>（已暂停：新的交换不记录）</source>
        <translation> (paused: new exchanges are not recorded)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>保存通讯记录</source>
        <translation>Save the traffic</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>无法写入文件 %s：%s。
请选择其他文件夹或文件名。</source>
        <translation>Cannot write the file %s: %s.
Choose another folder or file name.</translation>
    </message>
    <message>
        <source>记录到 CSV 文件</source>
        <translation>Log to a CSV file</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>无法打开记录文件 %s：%s。
请选择其他文件或文件夹。</source>
        <translation>Cannot open the log file %s: %s.
Choose another file or folder.</translation>
    </message>
    <message>
        <source>写入记录文件 %s 失败：%s。
记录已停止，轮询继续进行。请检查磁盘空间或 U 盘，然后重新开始记录。</source>
        <translation>Writing the log file %s failed: %s.
Logging has stopped; polling goes on. Check the disk space or the USB stick, then start logging again.</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>没有写入权限</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>输入输出错误（存储设备可能已被拔出）</source>
        <translation>input/output error (the storage device may have been removed)</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>this is a folder</translation>
    </message>
    <message>
        <source>趋势图</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>选择要显示的量：</source>
        <translation>Quantities to show:</translation>
    </message>
    <message>
        <source>最近 10 分钟</source>
        <translation>Last 10 minutes</translation>
    </message>
    <message>
        <source>保存图片…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>保存趋势图</source>
        <translation>Save the trend</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>无法把图片保存为 %s。
请选择其他文件夹或文件名。</source>
        <translation>Cannot save the picture as %s.
Choose another folder or file name.</translation>
    </message>
    <message>
        <source>量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>功率因数</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>A相电压</source>
        <translation>Phase A voltage</translation>
    </message>
    <message>
        <source>CA线电压</source>
        <translation>Line CA voltage</translation>
    </message>
    <message>
        <source>A相电流</source>
        <translation>Phase A current</translation>
    </message>
    <message>
        <source>A相有功功率</source>
        <translation>Phase A active power</translation>
    </message>
    <message>
        <source>A相功率因数</source>
        <translation>Phase A power factor</translation>
    </message>
    <message>
        <source>A相无功功率</source>
        <translation>Phase A reactive power</translation>
    </message>
    <message>
        <source>A相视在功率</source>
        <translation>Phase A apparent power</translation>
    </message>
    <message>
        <source>B相电压</source>
        <translation>Phase B voltage</translation>
    </message>
    <message>
        <source>AB线电压</source>
        <translation>Line AB voltage</translation>
    </message>
    <message>
        <source>B相电流</source>
        <translation>Phase B current</translation>
    </message>
    <message>
        <source>B相有功功率</source>
        <translation>Phase B active power</translation>
    </message>
    <message>
        <source>B相功率因数</source>
        <translation>Phase B power factor</translation>
    </message>
    <message>
        <source>B相无功功率</source>
        <translation>Phase B reactive power</translation>
    </message>
    <message>
        <source>B相视在功率</source>
        <translation>Phase B apparent power</translation>
    </message>
    <message>
        <source>C相电压</source>
        <translation>Phase C voltage</translation>
    </message>
    <message>
        <source>BC线电压</source>
        <translation>Line BC voltage</translation>
    </message>
    <message>
        <source>C相电流</source>
        <translation>Phase C current</translation>
    </message>
    <message>
        <source>C相有功功率</source>
        <translation>Phase C active power</translation>
    </message>
    <message>
        <source>C相功率因数</source>
        <translation>Phase C power factor</translation>
    </message>
    <message>
        <source>C相无功功率</source>
        <translation>Phase C reactive power</translation>
    </message>
    <message>
        <source>C相视在功率</source>
        <translation>Phase C apparent power</translation>
    </message>
    <message>
        <source>零序电流</source>
        <translation>Zero-sequence current</translation>
    </message>
    <message>
        <source>合相电压</source>
        <translation>Mean voltage</translation>
    </message>
    <message>
        <source>合相电流</source>
        <translation>Mean current</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>合相有功功率</source>
        <translation>Total active power</translation>
    </message>
    <message>
        <source>合相功率因数</source>
        <translation>Total power factor</translation>
    </message>
    <message>
        <source>合相无功功率</source>
        <translation>Total reactive power</translation>
    </message>
    <message>
        <source>合相视在功率</source>
        <translation>Total apparent power</translation>
    </message>
    <message>
        <source>正向有功电能</source>
        <translation>Import active energy</translation>
    </message>
    <message>
        <source>负向有功电能</source>
        <translation>Export active energy</translation>
    </message>
    <message>
        <source>正向无功电能</source>
        <translation>Import reactive energy</translation>
    </message>
    <message>
        <source>负向无功电能</source>
        <translation>Export reactive energy</translation>
    </message>
    <message>
        <source>平均线电压</source>
        <translation>Mean line voltage</translation>
    </message>
    <message>
        <source>设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>仅更改本机串口(&amp;P)…</source>
        <translation>This computer&apos;s &amp;port only…</translation>
    </message>
    <message>
        <source>界面语言(&amp;A)</source>
        <translation>L&amp;anguage</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>英文</source>
        <translation>English</translation>
    </message>
    <message>
        <source>下次启动程序时，界面语言将改为%s。</source>
        <translation>The user interface will be in %s from the next start of the program.</translation>
    </message>
    <message>
        <source>维护(&amp;M)</source>
        <translation>&amp;Maintenance</translation>
    </message>
    <message>
        <source>修改精度(&amp;A)…</source>
        <translation>&amp;Accuracy class…</translation>
    </message>
    <message>
        <source>出厂初始化(&amp;F)…</source>
        <translation>&amp;Factory reset…</translation>
    </message>
    <message>
        <source>请检查转换器；插好后程序会自动重新打开串行口</source>
        <translation>check the adapter; once it is back, the program reopens the port by itself</translation>
    </message>
    <message>
        <source>%s 的列与本程序所写的记录不同，不在其后追加。
记录写入 %s。</source>
        <translation>The columns of %s are not those this program writes, so nothing is added to it.
The log goes to %s.</translation>
    </message>
    <message>
        <source>寻找仪表(&amp;F)…</source>
        <translation>&amp;Find the meter…</translation>
    </message>
    <message>
        <source>寻找仪表</source>
        <translation>Find the meter</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>在地址 %d 找到仪表（%d 波特，%s）。
本机串口已改为这些设置。

现在开始轮询吗？</source>
        <translation>A meter answered at address %d (%d baud, %s).
This computer&apos;s port now uses these settings.

Start polling now?</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>odd parity</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>even parity</translation>
    </message>
    <message>
        <source>网关: %s <byte value="xd"/>
<byte value="xd"/>
波特率: %d <byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Gateway: %s <byte value="xd"/>
<byte value="xd"/>
Baud rate: %d <byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>网关:%s<byte value="xd"/>
<byte value="xd"/>
波特率:%d<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Gateway:%s<byte value="xd"/>
<byte value="xd"/>
Baud rate:%d<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>仪表经网关 %s 连接。写入后仪表将以波特率 %d、%s 通讯，必须随后把网关串口一侧也改成相同的设置，否则网关再也收不到仪表的应答。

确定要写入吗？</source>
        <translation>The meter is reached through the gateway %s. Once written, the meter talks at %d baud, %s; the gateway&apos;s serial side must then be changed to the same settings, or the gateway no longer hears the meter.

Write the new settings?</translation>
    </message>
    <message>
        <source>网关地址 %s 无效。
请写成 rtu+tcp://主机:端口（RTU over TCP）或 tcp://主机:端口（Modbus TCP），端口为 1 到 65535。</source>
        <translation>The gateway address %s is not valid.
Write rtu+tcp://HOST:PORT (RTU over TCP) or tcp://HOST:PORT (Modbus TCP), with a port from 1 to 65535.</translation>
    </message>
    <message>
        <source>无法连接网关 %s：找不到这个主机名。
请检查主机名，或直接输入网关的 IP 地址。</source>
        <translation>Cannot connect to the gateway %s: the host name is not known.
Check the name, or enter the gateway&apos;s IP address.</translation>
    </message>
    <message>
        <source>无法连接网关 %s：网关拒绝了连接。
请检查端口号，以及网关的 TCP 服务是否开启（Modbus TCP 用 tcp://，透明传输用 rtu+tcp://）。</source>
        <translation>Cannot connect to the gateway %s: the gateway refuses the connection.
Check the port number and that the gateway&apos;s TCP server is on (tcp:// for Modbus TCP, rtu+tcp:// for raw RTU).</translation>
    </message>
    <message>
        <source>无法连接网关 %s：网关没有应答。
请检查它的 IP 地址、电源和网线；轮询或查找地址时，程序会自动重试。</source>
        <translation>Cannot connect to the gateway %s: the gateway does not answer.
Check its IP address, its power and the network cable; while polling or searching addresses, the program tries again by itself.</translation>
    </message>
    <message>
        <source>串行口编号、设备路径，或网络上的 RS-485 网关：rtu+tcp://主机:端口（透明传输 RTU）、tcp://主机:端口（Modbus TCP）。经网关通讯时，波特率和校验位是网关串口一侧的设置。</source>
        <translation>A serial port number, a device path, or an RS-485 gateway on the network: rtu+tcp://HOST:PORT (raw RTU), tcp://HOST:PORT (Modbus TCP). Through a gateway, the baud rate and parity are those of the gateway&apos;s serial side.</translation>
    </message>
    <message>
        <source>预选串行口：编号（1 即 /dev/ttyS0）或设备路径，例如 /dev/ttyUSB0；或网关地址 rtu+tcp://主机:端口、tcp://主机:端口。</source>
        <translation>Preset the serial port: a number (1 is /dev/ttyS0) or a device path such as /dev/ttyUSB0; or a gateway, rtu+tcp://HOST:PORT or tcp://HOST:PORT.</translation>
    </message>
    <message>
        <source>串行口 %s 无效：请给出一个整数编号、以 / 开头的设备路径，或 rtu+tcp:// 或 tcp:// 开头的网关地址。</source>
        <translation>Invalid serial port %s: give a whole number, a device path starting with /, or a gateway address starting with rtu+tcp:// or tcp://.</translation>
    </message>
    <message>
        <source>网关返回异常 %d（%s）</source>
        <translation>Exception %d (%s)</translation>
    </message>
    <message>
        <source>网关没有通往这个子机地址的串口，请检查网关的串口设置和地址映射</source>
        <translation>the gateway has no serial line for that unit id: check its serial port settings and its unit id routing</translation>
    </message>
    <message>
        <source>网关没有收到仪表的应答，请检查接线、子机地址，以及网关串口的波特率和校验位是否与仪表一致</source>
        <translation>the gateway got no reply from the meter: check the wiring, the address, and that the gateway&apos;s serial side runs at the meter&apos;s baud rate and parity</translation>
    </message>
    <message>
        <source>无法打开串行口 %s：设备不存在。
请检查 USB-RS485 转换器是否已插好，或在“设置 → 仅更改本机串口”中选择其他串行口。</source>
        <translation>Cannot open serial port %s: the device does not exist.
Check that the USB-RS485 adapter is plugged in, or choose another port in &quot;Settings → This computer&apos;s port only&quot;.</translation>
    </message>
    <message>
        <source>无法打开串行口 %s：没有这个编号的串行口。
请在“设置 → 仅更改本机串口”中输入 1 以上的编号或设备路径。</source>
        <translation>Cannot open serial port %s: there is no serial port with this number.
Enter a number from 1 up or a device path in &quot;Settings → This computer&apos;s port only&quot;.</translation>
    </message>
    <message>
        <source>串行口 %s 没有打开。
请用“设置 → 仅更改本机串口”重新打开串行口。</source>
        <translation>Serial port %s is not open.
Use &quot;Settings → This computer&apos;s port only&quot; to reopen the port.</translation>
    </message>
    <message>
        <source>串行口 %s 出错：%s。
请检查转换器和接线后，用“设置 → 仅更改本机串口”重试。</source>
        <translation>Serial port %s failed: %s.
Check the adapter and the wiring, then retry with &quot;Settings → This computer&apos;s port only&quot;.</translation>
    </message>
    <message>
        <source>设备名称太长</source>
        <translation>name too long</translation>
    </message>
    <message>
        <source>%s (上次，未找到)</source>
        <translation>%s (last used, not found)</translation>
    </message>
    <message>
        <source>%s (内置模拟仪表)</source>
        <translation>%s (built-in simulated meter)</translation>
    </message>
    <message>
        <source>轮询次数：%lld</source>
        <translation>Polls: %lld</translation>
    </message>
    <message>
        <source>失败：%lld</source>
        <translation>Failed: %lld</translation>
    </message>
    <message>
        <source>失败率：%.1f%%</source>
        <translation>Failure rate: %.1f%%</translation>
    </message>
    <message>
        <source>已搜索 %lld 个地址</source>
        <translation>%lld addresses searched</translation>
    </message>
    <message>
        <source>收到测量数据，但找到应答前跳过了 %d 个字节（干扰、回波或迟到的数据）</source>
        <translation>Measurements received, but %d bytes were skipped before the reply (noise, an echo or late bytes)</translation>
    </message>
    <message>
        <source>正在轮询地址，查找仪表</source>
        <translation>Scanning the addresses for a meter</translation>
    </message>
    <message>
        <source>在地址 %d 找到仪表</source>
        <translation>Meter found at address %d</translation>
    </message>
    <message>
        <source>在 %d bps、%s下没有地址应答：%s</source>
        <translation>No address answered at %d bps, %s: %s</translation>
    </message>
    <message>
        <source>请检查接线和仪表电源；仪表若是其他波特率或校验位，请用“设置 → 寻找仪表”查找，或用“设置 → 仅更改本机串口”换用</source>
        <translation>check the wiring and the meter&apos;s power; if the meter uses another baud rate or parity, look for it with &quot;Settings → Find the meter&quot;, or switch to it with &quot;Settings → This computer&apos;s port only&quot;</translation>
    </message>
    <message>
        <source>计数清零(&amp;R)</source>
        <translation>&amp;Reset counts</translation>
    </message>
    <message>
        <source>仪表应答太慢（应答在 %u ms 的等待之后才到）</source>
        <translation>A late reply, after the %u ms wait</translation>
    </message>
    <message>
        <source>广播地址 0 无应答</source>
        <translation>No reply to the broadcast address 0</translation>
    </message>
    <message>
        <source>meterctl diagnose 可测出仪表的应答延迟</source>
        <translation>meterctl diagnose measures the delay</translation>
    </message>
    <message>
        <source>0 是广播地址，仪表通常不应答；请输入仪表的地址，或点击“轮询地址”查找</source>
        <translation>0 is the broadcast address, which meters normally do not answer; type the meter&apos;s address, or search with &quot;Scan addresses&quot;</translation>
    </message>
    <message>
        <source>%d 字节</source>
        <translation>%d bytes</translation>
    </message>
    <message>
        <source>往返 %u ms</source>
        <translation>round trip %u ms</translation>
    </message>
    <message>
        <source>%u ms</source>
        <translation>%u ms</translation>
    </message>
    <message>
        <source>%s（%s）</source>
        <translation>%s (%s)</translation>
    </message>
    <message>
        <source>迟到，在下一次接收中找到</source>
        <translation>late, found in the next collection</translation>
    </message>
    <message>
        <source>迟到，被下一次清空丢弃</source>
        <translation>late, discarded by the next flush</translation>
    </message>
    <message>
        <source>事件</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>字节</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>往返</source>
        <translation>Round trip</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>帧</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>双击或点击行首的箭头可展开整帧</source>
        <translation>Double-click a line, or click the arrow at its start, to see the whole frame</translation>
    </message>
    <message>
        <source>地址 %d：读寄存器 0x%04X 起 %u 个</source>
        <translation>address %d: read 0x%04X, %u registers</translation>
    </message>
    <message>
        <source>地址 %d：写寄存器 0x%04X = %u</source>
        <translation>address %d: write 0x%04X = %u</translation>
    </message>
    <message>
        <source>地址 %d：写寄存器 0x%04X 起 %u 个</source>
        <translation>address %d: write 0x%04X, %u registers</translation>
    </message>
    <message>
        <source>地址 %d：%u 个寄存器的数据</source>
        <translation>address %d: data of %u register(s)</translation>
    </message>
    <message>
        <source>地址 %d：确认寄存器 0x%04X = %u</source>
        <translation>address %d: confirms 0x%04X = %u</translation>
    </message>
    <message>
        <source>地址 %d：确认寄存器 0x%04X 起 %u 个</source>
        <translation>address %d: confirms 0x%04X, %u registers</translation>
    </message>
    <message>
        <source>地址 %d：异常 %d（%s），功能码 %d</source>
        <translation>address %d: exception %d (%s) to function %d</translation>
    </message>
    <message>
        <source>地址 %d：功能码 %d</source>
        <translation>address %d: function %d</translation>
    </message>
    <message>
        <source>接线检查(&amp;W)</source>
        <translation>&amp;Wiring check</translation>
    </message>
    <message>
        <source>接线检查</source>
        <translation>Wiring check</translation>
    </message>
    <message>
        <source>检查项目</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>对象</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>指标</source>
        <translation>Figure</translation>
    </message>
    <message>
        <source>测量值</source>
        <translation>Measured</translation>
    </message>
    <message>
        <source>限值</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>建议</source>
        <translation>Advice</translation>
    </message>
    <message>
        <source>结论：%s</source>
        <translation>Result: %s</translation>
    </message>
    <message>
        <source>还没有测量数据：轮询收到测量数据后即开始检查。</source>
        <translation>No measurements yet: the check starts once polling brings them.</translation>
    </message>
    <message>
        <source>仪表报告的接线方式代码 %d 未知，无法检查。</source>
        <translation>The meter reports wiring code %d, which is unknown: nothing checked.</translation>
    </message>
    <message>
        <source>可疑</source>
        <translation>suspect</translation>
    </message>
    <message>
        <source>未测量</source>
        <translation>not measured</translation>
    </message>
    <message>
        <source>电压</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>电流</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>线电压</source>
        <translation>Line voltages</translation>
    </message>
    <message>
        <source>3相4线(非平衡)</source>
        <translation>3-phase 4-wire (unbalanced)</translation>
    </message>
    <message>
        <source>单相2线</source>
        <translation>1-phase 2-wire</translation>
    </message>
    <message>
        <source>3相3线(非平衡)</source>
        <translation>3-phase 3-wire (unbalanced)</translation>
    </message>
    <message>
        <source>3相3线(平衡)</source>
        <translation>3-phase 3-wire (balanced)</translation>
    </message>
    <message>
        <source>单相3线</source>
        <translation>1-phase 3-wire</translation>
    </message>
    <message>
        <source>3相4线(平衡)</source>
        <translation>3-phase 4-wire (balanced)</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>无法判断</source>
        <translation>Cannot tell</translation>
    </message>
    <message>
        <source>缺相</source>
        <translation>Missing phase</translation>
    </message>
    <message>
        <source>PT变比</source>
        <translation>PT ratio</translation>
    </message>
    <message>
        <source>CT变比</source>
        <translation>CT ratio</translation>
    </message>
    <message>
        <source>线/相电压比</source>
        <translation>Line/phase ratio</translation>
    </message>
    <message>
        <source>电压不平衡</source>
        <translation>Voltage unbalance</translation>
    </message>
    <message>
        <source>CT极性</source>
        <translation>CT polarity</translation>
    </message>
    <message>
        <source>电流错相</source>
        <translation>Current on the wrong phase</translation>
    </message>
    <message>
        <source>视在功率 S = V×I</source>
        <translation>S = V × I</translation>
    </message>
    <message>
        <source>功率三角 P²+Q²=S²</source>
        <translation>P² + Q² = S²</translation>
    </message>
    <message>
        <source>合相 = 分相之和</source>
        <translation>Totals = sum of phases</translation>
    </message>
    <message>
        <source>仪表</source>
        <translation>Meter</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>AB</source>
        <translation>AB</translation>
    </message>
    <message>
        <source>BC</source>
        <translation>BC</translation>
    </message>
    <message>
        <source>CA</source>
        <translation>CA</translation>
    </message>
    <message>
        <source>A相</source>
        <translation>phase A</translation>
    </message>
    <message>
        <source>B相</source>
        <translation>phase B</translation>
    </message>
    <message>
        <source>C相</source>
        <translation>phase C</translation>
    </message>
    <message>
        <source>A、B相</source>
        <translation>A and B</translation>
    </message>
    <message>
        <source>B、C相</source>
        <translation>B and C</translation>
    </message>
    <message>
        <source>C、A相</source>
        <translation>C and A</translation>
    </message>
    <message>
        <source>电压比例</source>
        <translation>Voltage share</translation>
    </message>
    <message>
        <source>电流比例</source>
        <translation>Current share</translation>
    </message>
    <message>
        <source>一次电压</source>
        <translation>Primary voltage</translation>
    </message>
    <message>
        <source>二次电流</source>
        <translation>Secondary current</translation>
    </message>
    <message>
        <source>线电压/相电压</source>
        <translation>Line/phase voltage</translation>
    </message>
    <message>
        <source>负序不平衡度</source>
        <translation>Negative sequence</translation>
    </message>
    <message>
        <source>最大偏差</source>
        <translation>Largest deviation</translation>
    </message>
    <message>
        <source>负荷</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>有功功率</source>
        <translation>Active power</translation>
    </message>
    <message>
        <source>|功率因数|</source>
        <translation>|PF|</translation>
    </message>
    <message>
        <source>偏差</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>请先排除%s的电压故障，再重新检查</source>
        <translation>Fix the voltage fault on %s first, then check again</translation>
    </message>
    <message>
        <source>请先排除电压故障，再重新检查</source>
        <translation>Fix the voltage fault first, then check again</translation>
    </message>
    <message>
        <source>由%sCT对调引起：请先纠正CT接线</source>
        <translation>Explained by the swapped CTs of %s: fix them first</translation>
    </message>
    <message>
        <source>由CT对调引起：请先纠正CT接线</source>
        <translation>Explained by the swapped CTs: fix them first</translation>
    </message>
    <message>
        <source>%s无电压：请检查该相的电压引线、保险和端子</source>
        <translation>No voltage on %s: check its voltage lead, fuse and terminal</translation>
    </message>
    <message>
        <source>无电压：请检查各电压引线、保险和端子</source>
        <translation>No voltage: check the voltage leads, fuses and terminals</translation>
    </message>
    <message>
        <source>%s无电流：请检查该相的CT回路（开路，或短接片未拆）</source>
        <translation>No current on %s: check its CT circuit (open, or the shorting link still in)</translation>
    </message>
    <message>
        <source>无电流：请检查各CT回路（开路，或短接片未拆）</source>
        <translation>No current: check the CT circuits (open, or the shorting links still in)</translation>
    </message>
    <message>
        <source>PT变比设错？请对照PT铭牌检查仪表的PT设置</source>
        <translation>PT ratio wrong? compare the meter&apos;s PT setting with the PT&apos;s rating plate</translation>
    </message>
    <message>
        <source>%s电流超出CT额定：请检查仪表的CT设置（变比过小，或1 A / 5 A混用）</source>
        <translation>Current of %s too high for the CT: check the meter&apos;s CT setting (ratio too small, or a 1 A / 5 A mix-up)</translation>
    </message>
    <message>
        <source>请检查仪表的CT设置（变比过小，或1 A / 5 A混用）</source>
        <translation>Check the meter&apos;s CT setting (ratio too small, or a 1 A / 5 A mix-up)</translation>
    </message>
    <message>
        <source>%s电压引线接反或接错端子：请检查电压端子</source>
        <translation>Voltage lead of %s reversed, or on the wrong terminal: check the voltage terminals</translation>
    </message>
    <message>
        <source>有电压引线接反或接错端子：请检查电压端子</source>
        <translation>A voltage lead reversed, or on the wrong terminal: check the voltage terminals</translation>
    </message>
    <message>
        <source>请检查%s的电压引线</source>
        <translation>Check the voltage leads of %s</translation>
    </message>
    <message>
        <source>请检查电压引线</source>
        <translation>Check the voltage leads</translation>
    </message>
    <message>
        <source>供电电压不平衡，%s偏差最大：请检查供电及其引线和保险</source>
        <translation>The supply is unbalanced, most at %s: check the supply, its leads and fuses</translation>
    </message>
    <message>
        <source>供电电压不平衡：请检查供电及其引线和保险</source>
        <translation>The supply is unbalanced: check the supply, its leads and fuses</translation>
    </message>
    <message>
        <source>%sCT接反（S1/S2对调）</source>
        <translation>CT of %s reversed (S1/S2 swapped)</translation>
    </message>
    <message>
        <source>两相CT接反（S1/S2对调）</source>
        <translation>CTs of two phases reversed (S1/S2 swapped)</translation>
    </message>
    <message>
        <source>%sCT对调（或接错相）</source>
        <translation>CTs of %s swapped (or on the wrong phases)</translation>
    </message>
    <message>
        <source>三相CT都接错相：请核对每个CT与电压的对应</source>
        <translation>CTs of all three phases on the wrong phases: check which CT goes with which voltage</translation>
    </message>
    <message>
        <source>%sCT接在其他相上，或负荷功率因数很低</source>
        <translation>CT of %s on another phase, or a load of low power factor</translation>
    </message>
    <message>
        <source>有CT接在其他相上，或负荷功率因数很低</source>
        <translation>A CT on another phase, or a load of low power factor</translation>
    </message>
    <message>
        <source>各值互相矛盾：解码、倍率或仪表有问题</source>
        <translation>The values disagree: decoding, scaling or meter trouble</translation>
    </message>
    <message>
        <source>调试报告(&amp;R)…</source>
        <translation>Commissioning &amp;report…</translation>
    </message>
    <message>
        <source>调试报告</source>
        <translation>Commissioning report</translation>
    </message>
    <message>
        <source>现场</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>调试人员</source>
        <translation>Engineer</translation>
    </message>
    <message>
        <source>报告时间</source>
        <translation>Made</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>本机通讯参数</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>仪表参数</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>接线方式</source>
        <translation>Wiring</translation>
    </message>
    <message>
        <source>精度等级</source>
        <translation>Accuracy class</translation>
    </message>
    <message>
        <source>通讯波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>通讯校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>小数位指数</source>
        <translation>Decimal exponent</translation>
    </message>
    <message>
        <source>第 11 字节</source>
        <translation>Byte 11</translation>
    </message>
    <message>
        <source>%d（仅显示，不参与换算）</source>
        <translation>%d (shown, not applied)</translation>
    </message>
    <message>
        <source>代码 %d</source>
        <translation>code %d</translation>
    </message>
    <message>
        <source>测量数据</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>读数时间：%s</source>
        <translation>Read at %s</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>还没有轮询到测量数据：请先点击“运行”开始轮询，再生成报告。</source>
        <translation>Nothing polled yet: press Run to start polling, then make the report.</translation>
    </message>
    <message>
        <source>写入记录</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>这段时间内没有写操作。</source>
        <translation>No writes in that time.</translation>
    </message>
    <message>
        <source>无法读取写入记录 %s：%s。</source>
        <translation>The journal %s cannot be read: %s.</translation>
    </message>
    <message>
        <source>调试记录(&amp;J)</source>
        <translation>Commissioning &amp;journal</translation>
    </message>
    <message>
        <source>调试记录</source>
        <translation>Commissioning journal</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>已确认</source>
        <translation>confirmed</translation>
    </message>
    <message>
        <source>通讯统计</source>
        <translation>Line statistics</translation>
    </message>
    <message>
        <source>程序启动以来（%s）</source>
        <translation>Since the program started (%s)</translation>
    </message>
    <message>
        <source>自此时间起：</source>
        <translation>From this time on:</translation>
    </message>
    <message>
        <source>报告文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf);;HTML 文件 (*.html)</source>
        <translation>PDF files (*.pdf);;HTML files (*.html)</translation>
    </message>
    <message>
        <source>串行口与通讯设置</source>
        <translation>Port and line</translation>
    </message>
    <message>
        <source>写入内容</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>仪表确认</source>
        <translation>Meter confirmed</translation>
    </message>
    <message>
        <source>之前 → 之后</source>
        <translation>Before → after</translation>
    </message>
    <message>
        <source>记录文件：%s</source>
        <translation>Journal file: %s</translation>
    </message>
    <message>
        <source>还没有记录。本程序或 meterctl 每次写入仪表，都会在这里留下一行。</source>
        <translation>No entries yet. Every write this program or meterctl makes to a meter leaves a line here.</translation>
    </message>
    <message>
        <source>共 %d 次写入，最新的在最上面</source>
        <translation>%d writes, newest first</translation>
    </message>
    <message>
        <source>有 %d 行不是调试记录（不完整或不是本程序写的），未显示</source>
        <translation>%d lines are not journal lines (cut short, or written by another program) and are left out</translation>
    </message>
    <message>
        <source>无法读取调试记录：%s</source>
        <translation>Cannot read the journal: %s</translation>
    </message>
    <message>
        <source>（没有可用的文件夹：XDG_DATA_HOME 和 HOME 都未设置）</source>
        <translation>(no folder: neither XDG_DATA_HOME nor HOME is set)</translation>
    </message>
    <message>
        <source>调试记录 %s 无法写入（%s）：写入仪表照常进行，但不留记录</source>
        <translation>The journal %s cannot be written (%s): writes to the meter go ahead without a record</translation>
    </message>
    <message>
        <source>PT 变比 %s</source>
        <translation>PT ratio %s</translation>
    </message>
    <message>
        <source>CT 变比 %s</source>
        <translation>CT ratio %s</translation>
    </message>
    <message>
        <source>接线方式 %s</source>
        <translation>Wiring %s</translation>
    </message>
    <message>
        <source>通讯地址 %s</source>
        <translation>Address %s</translation>
    </message>
    <message>
        <source>波特率 %s</source>
        <translation>Baud rate %s</translation>
    </message>
    <message>
        <source>校验位 %s</source>
        <translation>Parity %s</translation>
    </message>
    <message>
        <source>精度 %s</source>
        <translation>Accuracy %s</translation>
    </message>
    <message>
        <source>电能清零</source>
        <translation>Clear energy</translation>
    </message>
    <message>
        <source>出厂初始化</source>
        <translation>Factory reset</translation>
    </message>
    <message>
        <source>%s（第 %d/%d 步）</source>
        <translation>%s (step %d/%d)</translation>
    </message>
    <message>
        <source>未读取应答</source>
        <translation>Reply not read</translation>
    </message>
    <message>
        <source>收到应答，未核对</source>
        <translation>Bytes came back, not checked</translation>
    </message>
    <message>
        <source>应答来得太迟</source>
        <translation>The reply came too late</translation>
    </message>
    <message>
        <source>收到其他地址的应答</source>
        <translation>A reply from another address</translation>
    </message>
    <message>
        <source>%s %s → %s</source>
        <translation>%s %s → %s</translation>
    </message>
    <message>
        <source>%s %s</source>
        <translation>%s %s</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>设置无变化</source>
        <translation>Settings unchanged</translation>
    </message>
    <message>
        <source>？</source>
        <translation>?</translation>
    </message>
    <message>
        <source>未经轮询确认</source>
        <translation>Not confirmed by a poll</translation>
    </message>
    <message>
        <source>尚无轮询结果</source>
        <translation>No poll yet</translation>
    </message>
    <message>
        <source>之后未读到设置</source>
        <translation>Settings after it not read</translation>
    </message>
    <message>
        <source>发送的帧：%s</source>
        <translation>Frame sent: %s</translation>
    </message>
    <message>
        <source>之前：%s</source>
        <translation>Before: %s</translation>
    </message>
    <message>
        <source>之后：%s</source>
        <translation>After: %s</translation>
    </message>
    <message>
        <source>之后（%s 的轮询）：%s</source>
        <translation>After (polled %s): %s</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>PT</source>
        <translation>PT</translation>
    </message>
    <message>
        <source>CT</source>
        <translation>CT</translation>
    </message>
    <message>
        <source>精度</source>
        <translation>Accuracy</translation>
    </message>
    <message>
        <source>小数点位置</source>
        <translation>Decimal point</translation>
    </message>
    <message>
        <source>显示字节</source>
        <translation>Display byte</translation>
    </message>
    <message>
        <source>代码 %s</source>
        <translation>code %s</translation>
    </message>
    <message>
        <source>调试记录无法写入（%s），写入仪表照常进行</source>
        <translation>Journal not written (%s); writes to the meter go ahead</translation>
    </message>
    <message>
        <source>%s 中有 %d 行不是写入记录，已略去。</source>
        <translation>%s holds %d lines that are not journal lines; they are left out.</translation>
    </message>
    <message>
        <source>无法打开串行口 %s：它正被 %s占用。
请先停止该程序，或改用其他串行口。</source>
        <translation>Cannot open serial port %s: it is in use by %s.
Stop that program, or choose another serial port.</translation>
    </message>
    <message>
        <source>%s（进程号 %d）</source>
        <translation>%s (pid %d)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>无法打开串行口 %s（%s）：没有访问权限。
%s</source>
        <translation>Cannot open serial port %s (%s): permission denied.
%s</translation>
    </message>
    <message>
        <source>请把当前用户加入 %s 组（sudo usermod -aG %s $USER），重新登录后再试。</source>
        <translation>Add the current user to the %s group (sudo usermod -aG %s $USER), log in again and retry.</translation>
    </message>
    <message>
        <source>当前用户已在 %s 组中，但本次登录早于加入该组：请注销后重新登录（或运行 newgrp %s）。</source>
        <translation>The current user is in the %s group, but this session began before it was added: log out and in again (or run newgrp %s).</translation>
    </message>
    <message>
        <source>加入用户组也无济于事：请管理员用 udev 规则（例如 GROUP=&quot;dialout&quot;, MODE=&quot;0660&quot;）或 chmod 开放这个设备。</source>
        <translation>Joining a group will not help: an administrator must allow the device with a udev rule (for example GROUP=&quot;dialout&quot;, MODE=&quot;0660&quot;) or chmod.</translation>
    </message>
    <message>
        <source>仪表应答太慢（应答在 %u ms 的等待之后才到；网关本身也会增加延迟）</source>
        <translation>A late reply, after the %u ms wait (the gateway adds a delay of its own)</translation>
    </message>
    <message>
        <source>报告文件名须以 .pdf 或 .html 结尾：%s</source>
        <translation>The report&apos;s file name must end in .pdf or .html: %s</translation>
    </message>
    <message>
        <source>找到应答</source>
        <translation>Reply found</translation>
    </message>
    <message>
        <source>网关送来的数据不是有效的 Modbus TCP 帧</source>
        <translation>Bytes from the gateway that are no valid Modbus TCP frame</translation>
    </message>
    <message>
        <source>正在记录（每 %d 秒一行）：%s</source>
        <translation>Logging (a row every %d s): %s</translation>
    </message>
    <message>
        <source>PT %u · CT %u · %s</source>
        <translation>PT %u · CT %u · %s</translation>
    </message>
    <message>
        <source>接线方式代码 %d</source>
        <translation>wiring code %d</translation>
    </message>
    <message>
        <source>仪表的 PT、CT 和接线方式，为最近一次轮询读到的值</source>
        <translation>The meter&apos;s PT, CT and wiring mode as the last poll read them</translation>
    </message>
    <message>
        <source>地址已改为 %d</source>
        <translation>Address changed to %d</translation>
    </message>
    <message>
        <source>文件：</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>记录间隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>每次轮询</source>
        <translation>Every poll</translation>
    </message>
    <message>
        <source>每 %d 秒</source>
        <translation>Every %d s</translation>
    </message>
    <message>
        <source>按间隔记录时，每个间隔只写入其中最后一次轮询的结果，不做平均。</source>
        <translation>With an interval, each interval writes the row of its last poll; nothing is averaged.</translation>
    </message>
    <message>
        <source>请检查端口的写法：Modbus TCP 网关用 tcp://，透传 RTU 的网关用 rtu+tcp://</source>
        <translation>Check the port&apos;s form: tcp:// for a Modbus TCP gateway, rtu+tcp:// for one that passes RTU through</translation>
    </message>
    <message>
        <source>已发送，结果未知</source>
        <translation>sent, result unknown</translation>
    </message>
    <message>
        <source>调试报告已写入：
%s</source>
        <translation>The report is written:
%s</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>报告没有证书编号：无法写入 %s：%s。</source>
        <translation>The report has no certificate number: %s cannot be written: %s.</translation>
    </message>
    <message>
        <source>配电柜</source>
        <translation>Panel</translation>
    </message>
    <message>
        <source>仪表位号</source>
        <translation>Meter tag</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>出厂编号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>客户</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>时间均为当地时间（%s）。</source>
        <translation>All times are local time (%s).</translation>
    </message>
    <message>
        <source>调试证书</source>
        <translation>Commissioning certificate</translation>
    </message>
    <message>
        <source>证书编号：%s</source>
        <translation>Certificate no. %s</translation>
    </message>
    <message>
        <source>接线检查结论：%s</source>
        <translation>Wiring check: %s</translation>
    </message>
    <message>
        <source>全部 %d 项检查正常。</source>
        <translation>All %d checks normal.</translation>
    </message>
    <message>
        <source>%s：%s（%s），测得 %s</source>
        <translation>%s: %s (%s), measured %s</translation>
    </message>
    <message>
        <source>，限值 %s</source>
        <translation>, limit %s</translation>
    </message>
    <message>
        <source>。%s</source>
        <translation>. %s</translation>
    </message>
    <message>
        <source>无读数：仪表没有有效应答。</source>
        <translation>No reading: the meter gave no valid reply.</translation>
    </message>
    <message>
        <source>第 %d 页，共 %d 页</source>
        <translation>Page %d of %d</translation>
    </message>
    <message>
        <source>%d 次读数的中位数，最后一次读数时间：%s</source>
        <translation>Median of %d readings, the last read at %s</translation>
    </message>
    <message>
        <source>测量量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>签字确认</source>
        <translation>Acceptance</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>签字</source>
        <translation>Signature</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>自 %s 起对地址 %d 的仪表（%s）的写操作</source>
        <translation>The writes from %s on to the meter at address %d on %s</translation>
    </message>
    <message>
        <source>自 %s 起对所有仪表的写操作</source>
        <translation>The writes from %s on to every meter</translation>
    </message>
    <message>
        <source>配电柜调试汇总</source>
        <translation>Panel commissioning summary</translation>
    </message>
    <message>
        <source>共 %d 台仪表，%d 台有读数。</source>
        <translation>%d meters, %d with a reading.</translation>
    </message>
    <message>
        <source>读数时间</source>
        <translation>Read at</translation>
    </message>
    <message>
        <source>证书编号</source>
        <translation>Certificate no.</translation>
    </message>
    <message>
        <source>无读数</source>
        <translation>No reading</translation>
    </message>
    <message>
        <source>%s，最近 %d 次读数的中位数，负荷 %s；%s</source>
        <translation>%s, median of the last %d readings, load %s; %s</translation>
    </message>
    <message>
        <source>%s，一次读数，负荷 %s；%s</source>
        <translation>%s, one reading, load %s; %s</translation>
    </message>
    <message>
        <source>CT额定二次：</source>
        <translation>CT rated secondary:</translation>
    </message>
    <message>
        <source>标称线电压：</source>
        <translation>Nominal line voltage:</translation>
    </message>
    <message>
        <source>标准电压</source>
        <translation>standard</translation>
    </message>
    <message>
        <source>标称线电压应为 0.1～1000 kV 的数：现按标准电压判断</source>
        <translation>The nominal line voltage is a number of 0.1 to 1000 kV: judged by the standard voltages meanwhile</translation>
    </message>
    <message>
        <source>旧结果：仪表不再应答，最后读数于 %s</source>
        <translation>Old result: the meter no longer answers; last reading at %s</translation>
    </message>
    <message>
        <source>旧结果：轮询已停止，最后读数于 %s</source>
        <translation>Old result: polling has stopped; last reading at %s</translation>
    </message>
    <message>
        <source>视在功率/√3UI</source>
        <translation>S / √3·U·I</translation>
    </message>
    <message>
        <source>B相电流/应有值</source>
        <translation>I(B) / expected</translation>
    </message>
    <message>
        <source>电流太小，无法判断：请在负荷更大时再检查</source>
        <translation>Too little current to judge: check again with more load flowing</translation>
    </message>
    <message>
        <source>功率向外送出，或全部CT接反或依次接错相：请检查CT方向</source>
        <translation>Power flowing out, or every CT reversed, or all three rotated: check the direction of the CTs</translation>
    </message>
    <message>
        <source>各相功率因数一样低且滞后：是负荷的功率因数低，不是接线问题</source>
        <translation>The same low power factor, lagging, on every phase: the load&apos;s, not the wiring</translation>
    </message>
    <message>
        <source>容性负荷，或三相CT依次接错相：请在阻性负荷下再检查</source>
        <translation>A capacitive load, or all three CTs rotated: check with a resistive load</translation>
    </message>
    <message>
        <source>%s电流偏小：请检查负荷或CT变比</source>
        <translation>Low current on %s: check the load or the CT ratio</translation>
    </message>
    <message>
        <source>电流偏小：请检查负荷或CT变比</source>
        <translation>Low current: check the load or the CT ratio</translation>
    </message>
    <message>
        <source>PT变比设错？PT × %s 得 %s：请对照PT铭牌检查仪表的PT设置</source>
        <translation>PT ratio wrong? PT × %s gives %s: compare the meter&apos;s PT setting with the PT&apos;s rating plate</translation>
    </message>
    <message>
        <source>PT对照标准电压（GB/T 156、IEC 60038），CT额定二次 %s</source>
        <translation>PT against the standard voltages (GB/T 156, IEC 60038), CT rated secondary %s</translation>
    </message>
    <message>
        <source>PT对照标称电压 %s，CT额定二次 %s</source>
        <translation>PT against the nominal %s, CT rated secondary %s</translation>
    </message>
    <message>
        <source>网关未连接</source>
        <translation>Gateway not connected</translation>
    </message>
    <message>
        <source>没有轮询：轮询未运行或网关未连接</source>
        <translation>Not polling: polling is stopped or the gateway is not connected</translation>
    </message>
    <message>
        <source>串行口 %s 已断开（转换器被拔出或不再响应）。
请重新插好转换器：轮询或查找地址时，程序会自动重新打开它，本提示随之关闭；也可用“设置 → 仅更改本机串口”重新打开串行口。</source>
        <translation>Serial port %s is gone (the adapter was unplugged or stopped responding).
Plug the adapter in again: while polling or searching, the program reopens it by itself and this message closes; &quot;Settings → This computer&apos;s port only&quot; reopens the port as well.</translation>
    </message>
    <message>
        <source>网关 %s 断开了连接（网关重启，或正在为其他客户端服务）。
轮询或查找地址时，程序会自动重新连接，本提示随之关闭；也可用“设置 → 仅更改本机串口”重新连接。</source>
        <translation>The gateway %s closed the connection (it rebooted, or it serves another client).
While polling or searching addresses, the program connects again by itself and this message closes; &quot;Settings → This computer&apos;s port only&quot; reconnects as well.</translation>
    </message>
    <message>
        <source>请检查网关的电源和网络；连接恢复后程序会自动重新连接</source>
        <translation>check the gateway&apos;s power and network; once it is back, the program connects again by itself</translation>
    </message>
    <message>
        <source>网关连接中断</source>
        <translation>Gateway connection lost</translation>
    </message>
    <message>
        <source>依次设置地址(&amp;Q)…</source>
        <translation>Assign addresses in se&amp;quence…</translation>
    </message>
    <message>
        <source>依次设置地址</source>
        <translation>Assign addresses in sequence</translation>
    </message>
    <message>
        <source>新仪表在地址 %d（%d 波特，%s）应答，每次只连接一台。</source>
        <translation>New meters answer at address %d (%d baud, %s): connect one at a time.</translation>
    </message>
    <message>
        <source>第一个地址：</source>
        <translation>First address:</translation>
    </message>
    <message>
        <source>仪表台数：</source>
        <translation>Number of meters:</translation>
    </message>
    <message>
        <source>不限</source>
        <translation>No limit</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>新地址</source>
        <translation>New address</translation>
    </message>
    <message>
        <source>已在新地址读到</source>
        <translation>Read at its new address</translation>
    </message>
    <message>
        <source>等待地址 %d 上的仪表…（下一台设为地址 %d）</source>
        <translation>Waiting for a meter at address %d… (the next one gets address %d)</translation>
    </message>
    <message>
        <source>地址 %d 上有两台仪表？请一次只连接一台。没有写入任何设置。</source>
        <translation>Two meters at address %d? Connect one at a time. Nothing was written.</translation>
    </message>
    <message>
        <source>地址 %d 上的仪表已在本次设置中设为地址 %d，不再写入。请取下它，连接下一台仪表。</source>
        <translation>The meter at address %d was given address %d earlier in this run and is not written again. Take it off and connect the next meter.</translation>
    </message>
    <message>
        <source>第 %d 台仪表已设为地址 %d 并已验证。请连接下一台仪表。</source>
        <translation>Meter %d now has address %d, read back there. Connect the next meter.</translation>
    </message>
    <message>
        <source>已设置 %d 台仪表：地址 %s。</source>
        <translation>%d meter(s) given an address: %s.</translation>
    </message>
    <message>
        <source>没有仪表设置了地址。</source>
        <translation>No meter was given an address.</translation>
    </message>
    <message>
        <source>已取消。</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>面板报告：%s</source>
        <translation>Panel report: %s</translation>
    </message>
    <message>
        <source>第 %d 台仪表（地址 %d，将设为 %d）拒绝了新地址：%s。设置已停止。</source>
        <translation>Meter %d (at address %d, to get %d) refused the new address: %s. The run has stopped.</translation>
    </message>
    <message>
        <source>第 %d 台仪表（地址 %d，将设为 %d）没有确认新地址：%s。设置已停止。</source>
        <translation>Meter %d (at address %d, to get %d) did not confirm the new address: %s. The run has stopped.</translation>
    </message>
    <message>
        <source>第 %d 台仪表确认了新地址 %d，但在该地址读不到它：%s。设置已停止。</source>
        <translation>Meter %d confirmed its new address %d but cannot be read there: %s. The run has stopped.</translation>
    </message>
    <message>
        <source>读回</source>
        <translation>Read back</translation>
    </message>
    <message>
        <source>然后写入仪表参数</source>
        <translation>Then write the meter&apos;s parameters</translation>
    </message>
    <message>
        <source>PT 变比：</source>
        <translation>PT ratio:</translation>
    </message>
    <message>
        <source>CT 变比：</source>
        <translation>CT ratio:</translation>
    </message>
    <message>
        <source>接线方式：</source>
        <translation>Wiring:</translation>
    </message>
    <message>
        <source>PT 变比</source>
        <translation>PT ratio</translation>
    </message>
    <message>
        <source>CT 变比</source>
        <translation>CT ratio</translation>
    </message>
    <message>
        <source>第 %d 台仪表（地址 %d）的%s没有写入：%s。设置已停止。</source>
        <translation>Meter %d (now at address %d): %s not written: %s. The run has stopped.</translation>
    </message>
    <message>
        <source>仪表确认了写入，但读回的值没有改变</source>
        <translation>the meter confirmed the write, but reads back the old value</translation>
    </message>
    <message>
        <source>Korvex智能电力检测仪 监测程序 %s

连接：用 USB-RS485 转换器把电脑接到仪表的 RS-485 端口（A 接 A，B 接 B）。启动时在“通讯设置”中选择串行口（编号或 /dev/ttyUSB0 这样的设备路径）、波特率和校验位，它们必须与仪表的设置一致。

运行/停止：开始或停止读取仪表的测量数据。
轮询地址：从 1 开始逐个地址查找仪表，找到后停止。经网关连接时，网关的应答比轮询地址的等待慢就找不到仪表，请用“设置 → 寻找仪表”。
更改子机地址：修改仪表的通讯地址。
通讯设置：修改仪表和本机的波特率、校验位，并重新打开串行口。
仪表设置：写入 PT、CT 变比和接线方式。
电能清零：清除仪表的四项电能累计值（需确认，无法恢复）。
退出：关闭串行口并结束程序。在子机地址框中按回车键（地址须在 0 到 255 之间）或按 Esc 键，同样结束程序。

菜单：
查看 → 通讯监视：与仪表的每次交换，包括时间、发送和接收的字节、往返时间、帧的内容和结果；长帧可展开，复制和保存时总是整帧。
查看 → 趋势图：所选测量值最近 10 分钟的曲线，以及最小值、最大值和平均值。
查看 → 计数清零：状态栏的计数重新从 0 开始。
查看 → 接线检查：按接线方式检查最近 5 次读数，给出结论和应检查的端子或设置。
查看 → 调试记录：本程序和 meterctl 对仪表的每次写入，最新的在最上面：写入内容、仪表是否确认，以及设置之前和之后的值；鼠标停在一行上可看到发送的帧和全部设置。记录保存在文件中，程序关闭后仍在。
记录 → 开始记录到文件、停止记录：每次轮询（或每 1、10、60 秒的最后一次轮询）在 CSV 文件中写一行（时间、地址、PT、CT 和 34 个测量值；轮询失败时写原因）。
记录 → 调试报告…：把调试证书保存为 PDF 或 HTML 文件：接线检查结论，现场、配电柜、仪表位号和铭牌、调试人员和客户，最后一次读数（SI 单位）和签字栏；其后是检查明细、仪表参数、对该仪表自程序启动（或所选时间）以来的写入记录和通讯统计；报告只用已轮询到的数据，不向仪表发送任何数据。
设置 → 寻找仪表…：依次试各种通讯设置下的地址，常见的设置在前，找到后设置子机地址和本机串口；已知的波特率或校验位、地址范围和每个地址的等待可以先选好（会记住），进度中显示还需的时间。经网关连接时只查找地址（波特率和校验位是网关的设置），等待默认 1500 ms，网关答复异常 11 表示该地址没有仪表。
设置 → 依次设置地址…：新仪表一台接一台接到地址 1，每台设为下一个地址并在新地址读回验证，逐台记入调试记录；两台同在地址 1 时不写入。
设置 → 仅更改本机串口：只按所选设置重新打开本机串口，不向仪表发送任何数据（仪表已是其他通讯设置时使用）。
设置 → 界面语言：中文或英文，下次启动程序时生效。
维护（以 --service 启动时）：修改精度、出厂初始化。

状态栏：指示灯绿色表示上一次轮询收到了测量数据；橙黄色表示收到了，但之前跳过了一些字节（干扰、回波或迟到的数据）；红色表示没有收到；灰色表示没有轮询。旁边是状态栏自己的轮询次数、失败次数和失败率，查找地址时的已搜索地址数，以及最后应答的时间；右端是最近一次轮询读到的 PT、CT 和接线方式；下面一行说明上一次失败的原因和应检查什么。右键点击状态栏可将计数清零。</source>
        <translation>Korvex Intelligent Power Meter monitor %s

Connection: join the computer to the meter&apos;s RS-485 terminals with a USB-RS485 adapter (A to A, B to B). At start-up choose the serial port (a number or a device path such as /dev/ttyUSB0), the baud rate and the parity in &quot;Line settings&quot;; they must match the meter&apos;s settings.

Run/Stop: start or stop reading the meter&apos;s measurements.
Scan addresses: look for the meter address by address from 1 up, stopping when found. Through a gateway it cannot find a meter whose gateway answers more slowly than its wait: use &quot;Settings → Find the meter&quot;.
Change address: change the meter&apos;s slave address.
Line settings: change the baud rate and parity of the meter and of this computer, and reopen the port.
Meter settings: write the PT and CT ratios and the wiring mode.
Clear energy: clear the meter&apos;s four energy totals (asks first; cannot be undone).
Exit: close the port and end the program. Enter in the slave address box (an address from 0 to 255) or Esc ends the program as well.

Menus:
View → Traffic: every exchange with the meter, with its time, the bytes sent and received, the round trip, what each frame says and the verdict; a long frame expands, and copying or saving always gives it whole.
View → Trend graph: the chosen measurements over the last 10 minutes, with their minimum, maximum and mean.
View → Reset counts: the status strip&apos;s counts start again from 0.
View → Wiring check: checks the last 5 readings by the wiring mode, with each verdict and the terminal or setting to look at.
View → Commissioning journal: every write to a meter by this program and by meterctl, newest first: what was written, whether the meter confirmed it, and the settings before and after; rest the pointer on a row to see the frame sent and every setting. The journal is kept in a file and is still there after the program is closed.
Log → Start logging to a file, Stop logging: one CSV row per poll, or for the last poll of every 1, 10 or 60 s (time, address, PT, CT and the 34 measurements; the reason when a poll failed).
Log → Commissioning report…: saves the commissioning certificate as a PDF or HTML file: the wiring check&apos;s verdict, the site, panel, the meter&apos;s tag and nameplate, engineer and customer, the last reading (in SI units) and a block to sign; then the findings, the meter&apos;s settings, the writes to this meter since the program started (or a chosen time) and the line statistics; the report uses only what was polled and sends nothing to the meter.
Settings → Find the meter…: tries the addresses at each line setting, the common settings first; a meter found sets the slave address and this computer&apos;s port. A baud rate or parity already known, the address range and each address&apos;s wait can be chosen first (they are remembered), and the progress tells the time left. Through a gateway only the addresses are searched (the baud rate and parity are the gateway&apos;s), the wait is 1500 ms by default, and the gateway&apos;s exception 11 means no meter at that address.
Settings → Assign addresses in sequence…: new meters connected one after another at address 1, each given the next address, read back at it and journaled; two meters at address 1 are not written.
Settings → This computer&apos;s port only: reopen this computer&apos;s port with the chosen settings and send nothing to the meter (for a meter already at other line settings).
Settings → Language: Chinese or English, from the next start of the program.
Maintenance (when started with --service): accuracy class, factory reset.

Status strip: the lamp is green when the last poll received measurements; amber when it did, but only after skipping some bytes (noise, an echo or late bytes); red when it did not; grey when nothing is polled. Beside it are the strip&apos;s own counts of polls, failed polls and their share, the addresses searched while scanning, and the time of the last reply; at the right end the PT, CT and wiring mode the last poll read; the line below tells why the last poll failed and what to check. Right-click the strip to reset its counts.</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>校验位：</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Addresses:</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>每个地址等待：</source>
        <translation>Wait at each address:</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>等待仪表应答的时间；应答一到就试下一个地址。已开始的应答总会等到 %u ms。仪表应答比这更慢时会被漏掉。</source>
        <translation>How long to wait for the meter&apos;s reply; the next address is tried as soon as a reply is in. A reply that has begun is always waited for up to %u ms. A meter slower than this is missed.</translation>
    </message>
    <message>
        <source>已知仪表的波特率或校验位时选中它，查找会快得多</source>
        <translation>Choose the meter&apos;s baud rate or parity when you know it: the search is much quicker</translation>
    </message>
    <message>
        <source>（网关）只查找地址：波特率和校验位是网关串口一侧的设置，要在网关上修改；每个地址的答复来自网关。</source>
        <translation>(gateway) Addresses only: the baud rate and parity are the settings of the gateway&apos;s serial side, changed on the gateway; each address&apos;s answer comes from the gateway.</translation>
    </message>
    <message>
        <source>%d 种通讯设置 × %d 个地址：全部试完约需 %s。</source>
        <translation>%d line settings × %d addresses: about %s to try them all.</translation>
    </message>
    <message>
        <source>（网关）%d 个地址：全部试完约需 %s。</source>
        <translation>(gateway) %d addresses: about %s to try them all.</translation>
    </message>
    <message>
        <source>%d 秒</source>
        <translation>%d s</translation>
    </message>
    <message>
        <source>%d 分钟</source>
        <translation>%d min</translation>
    </message>
    <message>
        <source>正在寻找仪表：%d 波特，%s，地址 %d
还需约 %s</source>
        <translation>Looking for the meter: %d baud, %s, address %d
about %s left</translation>
    </message>
    <message>
        <source>正在寻找仪表（网关）：地址 %d
还需约 %s</source>
        <translation>Looking for the meter (gateway): address %d
about %s left</translation>
    </message>
    <message>
        <source>在地址 %d 找到仪表（%d 波特，%s）。

现在开始轮询吗？</source>
        <translation>Meter found at address %d (%d baud, %s).

Start polling now?</translation>
    </message>
    <message>
        <source>在地址 %d 找到仪表（网关）。

现在开始轮询吗？</source>
        <translation>Meter found at address %d (gateway).

Start polling now?</translation>
    </message>
    <message>
        <source>在 %d 种通讯设置下，地址 %d 至 %d 都没有仪表应答。
请检查接线和仪表电源。
本机串口已恢复原来的设置。</source>
        <translation>At none of the %d line settings did a meter answer at addresses %d to %d.
Check the wiring and the meter&apos;s power supply.
This computer&apos;s port is back at its former settings.</translation>
    </message>
    <message>
        <source>（网关）地址 %d 至 %d 都没有仪表应答。
请检查接线、仪表电源，以及网关串口的波特率和校验位是否与仪表一致。</source>
        <translation>(gateway) No meter answered at addresses %d to %d.
Check the wiring, the meter&apos;s power supply, and that the baud rate and parity of the gateway&apos;s serial side match the meter&apos;s.</translation>
    </message>
    <message>
        <source>（网关）前 %d 个地址都得到网关的异常 10（网关路径不可用）：网关没有通往这些子机地址的串口。
请检查网关的串口设置和地址映射。</source>
        <translation>(gateway) The first %d addresses all got the gateway&apos;s exception 10 (gateway path unavailable): the gateway has no serial port that leads to these slave addresses.
Check the gateway&apos;s serial settings and its address mapping.</translation>
    </message>
    <message>
        <source>正在轮询地址（网关）：网关的应答比轮询地址的等待慢时找不到仪表，请用“设置 → 寻找仪表”查找</source>
        <translation>Scanning addresses (gateway): a gateway that answers more slowly than the scan waits hides the meter; look for it with &quot;Settings → Find the meter&quot;</translation>
    </message>
    <message>
        <source>连续 %d 次轮询无应答（本机 %d bps、%s）：请检查接线、子机地址和仪表电源；仪表若是其他地址、波特率或校验位，请用“设置 → 寻找仪表”查找</source>
        <translation>%d polls in a row unanswered at %d bps, %s: check the wiring, the address and the meter&apos;s power, or use &quot;Settings → Find the meter&quot;</translation>
    </message>
    <message>
        <source>经网关连续 %d 次轮询无应答（网关串口 %d bps、%s）：请检查接线、子机地址、仪表电源和网关串口的设置；仪表若是其他地址，请用“设置 → 寻找仪表”查找</source>
        <translation>%d polls in a row unanswered through the gateway (its serial side at %d bps, %s): check the wiring, the address, the meter&apos;s power and the gateway&apos;s serial settings, or use &quot;Settings → Find the meter&quot;</translation>
    </message>
</context>
</TS>
